/*
 * Checks the productivity light. ProductivityRules holds global settings for the thresholds and
 * for which metre kinds count, and this global state is shared by every test. A report turns its
 * metres into productive metres and a light, and freezing copies that result into its submitted
 * fields. DailyProductivity groups sent reports by crew and day and judges the day's total. The
 * fixture resets the global rules before and after each test, so settings changed in one test do
 * not leak into another.
 */
#include "features/reports/domain/daily_productivity.h"
#include "features/reports/domain/productivity_rules.h"

#include "common/errors.h"
#include "features/reports/domain/sample_reports.h"

#include <gtest/gtest.h>

using namespace zendrel;
using test::sentReport;
using Json = nlohmann::ordered_json;

namespace {

class Productivity : public ::testing::Test {
protected:
    void SetUp() override { ProductivityRules::resetToBuiltIn(); }
    void TearDown() override { ProductivityRules::resetToBuiltIn(); }
};

const QDate kDay(2026, 3, 4);

// 50 m trench, 20 m crossing, 15 m connection and 10 m breaking.
DailyReport eightyFive()
{
    DailyReport r = test::reportOn("r85", kDay);
    r.trenches = {test::trench("t", 50, 10)};
    r.crossings = {test::crossing("c", 20)};
    r.connections = {test::connection("a", 15)};
    return r;
}

} // namespace

TEST_F(Productivity, BuiltInRulesCountTrenchesCrossingsAndConnections)
{
    const DailyReport r = eightyFive();
    // The built-in rules count trenches, crossings and connections: 50 + 20 + 15 = 85. That lies
    // between red 80 and green 120, so the light is Amarillo.
    EXPECT_DOUBLE_EQ(r.provisionalProductiveMeters(), 85);
    EXPECT_DOUBLE_EQ(r.productiveMeters(), 85);
    EXPECT_EQ(r.calculatedLight(), "Amarillo");

    ProductivityRules::Settings s;
    s.includeBreaking = true;
    ProductivityRules::setSettings(s);
    // Including breaking adds the trench's 10 m, giving 95.
    EXPECT_DOUBLE_EQ(r.productiveMeters(), 95);

    // Reset to the defaults first so includeBreaking does not carry over.
    s = {};
    s.includeTrenches = false;
    s.includeRestoration = true;
    ProductivityRules::setSettings(s);
    // The arguments are distinct powers of two, so the sum shows exactly which ones were counted:
    // 2 + 4 + 8 = 14.
    EXPECT_DOUBLE_EQ(ProductivityRules::productiveMeters(1, 2, 4, 8, 16), 2 + 4 + 8);
}

// With the built-in thresholds, 120 and above is Verde, 80 up to 120 is Amarillo and below 80 is
// Rojo. Rain and holiday days are Negro with 0 productive metres, even when official metres are
// set. Otherwise official metres replace the computed ones, both when lower (0 gives Rojo) and
// when higher (130 gives Verde).
TEST_F(Productivity, ColourOfOneReport)
{
    struct Case {
        double meters;
        WorkdayType type;
        std::optional<double> official;
        double productive;
        const char *light;
    };
    const Case cases[] = {
        {120, WorkdayType::normal, {}, 120, "Verde"},
        {119.99, WorkdayType::normal, {}, 119.99, "Amarillo"},
        {80, WorkdayType::normal, {}, 80, "Amarillo"},
        {79.99, WorkdayType::normal, {}, 79.99, "Rojo"},
        {0, WorkdayType::normal, {}, 0, "Rojo"},
        {200, WorkdayType::rain, {}, 0, "Negro"},
        {200, WorkdayType::holiday, 150.0, 0, "Negro"},
        {200, WorkdayType::normal, 0.0, 0, "Rojo"},
        {10, WorkdayType::normal, 130.0, 130, "Verde"},
    };
    for (const Case &c : cases) {
        DailyReport r = test::reportOn("r", kDay);
        r.trenches = {test::trench("t", c.meters)};
        r.dayType = c.type;
        r.validatedOfficialMeters = c.official;
        EXPECT_DOUBLE_EQ(r.productiveMeters(), c.productive) << c.meters;
        EXPECT_EQ(r.calculatedLight(), c.light) << c.meters;
        EXPECT_EQ(r.light(), c.light) << "a draft shows its calculated light";
    }
}

TEST_F(Productivity, FrozenLightAndThresholdsDoNotFollowLaterChanges)
{
    DailyReport sent = sentReport("s", kDay, 60);
    // Freezing copies the current light, thresholds and formula. The source is manual because no
    // official metres are set.
    sent.freezeProductivitySnapshot();
    DailyReport draft = sent;
    draft.status = "draft";

    EXPECT_EQ(sent.submittedLight, "Rojo");
    EXPECT_EQ(sent.submittedRedBelow, 80.0);
    EXPECT_EQ(sent.submittedGreenFrom, 120.0);
    EXPECT_EQ(sent.submittedFormula.dump(),
              R"({"trenches":true,"crossings":true,"connections":true,"breaking":false,"restoration":false,"source":"manual"})");

    // The thresholds drop to 50/55. The sent report keeps its frozen Rojo, while the draft copy
    // follows the new rules to Verde at 60 m, and calculatedLight always uses the current rules.
    ProductivityRules::setThresholds(50, 55);
    EXPECT_EQ(sent.light(), "Rojo");
    EXPECT_EQ(draft.light(), "Verde");
    EXPECT_EQ(sent.calculatedLight(), "Verde");

    // Freezing again takes the official 52 m and the current thresholds. 52 lies between 50 and
    // 55, so the light is Amarillo.
    sent.validatedOfficialMeters = 52;
    sent.freezeProductivitySnapshot();
    EXPECT_EQ(sent.submittedLight, "Amarillo");
    EXPECT_EQ(sent.submittedFormula["source"], "official");
    EXPECT_EQ(sent.submittedRedBelow, 50.0);
}

TEST_F(Productivity, DailySummaryAddsTheDaysReports)
{
    const DailyProductivity day =
        DailyProductivity::fromReports({sentReport("a", kDay, 60, "GRUPO-03"), sentReport("b", kDay, 60, "grupo-03 ")});
    // Crew codes are trimmed and upper-cased, so the two spellings form one crew.
    EXPECT_EQ(day.crewCode(), "GRUPO-03");
    EXPECT_EQ(day.date(), kDay);
    EXPECT_EQ(day.reports().size(), 2);
    EXPECT_EQ(day.normalReportCount(), 2);
    EXPECT_DOUBLE_EQ(day.totalMeters(), 120);
    EXPECT_DOUBLE_EQ(day.averageMeters(), 60);
    EXPECT_FALSE(day.noWorkDay());
    // The day is judged on its 120 m total, not the 60 m average, so it is Verde while each report
    // keeps its own Rojo.
    EXPECT_EQ(day.light(), "Verde");
    EXPECT_EQ(day.reports()[0].light(), "Rojo");
}

TEST_F(Productivity, DayWithoutNormalWorkIsBlack)
{
    DailyReport rain = sentReport("a", kDay, 200);
    rain.dayType = WorkdayType::rain;
    DailyReport holiday = sentReport("b", kDay, 200);
    holiday.dayType = WorkdayType::holiday;
    const DailyProductivity day = DailyProductivity::fromReports({rain, holiday});
    // With no normal report the day is Negro, and its total and average are 0.
    EXPECT_TRUE(day.noWorkDay());
    EXPECT_EQ(day.light(), "Negro");
    EXPECT_DOUBLE_EQ(day.totalMeters(), 0);
    EXPECT_DOUBLE_EQ(day.averageMeters(), 0);

    // Rain reports beside a normal one add nothing and do not count in the average.
    const DailyProductivity mixed = DailyProductivity::fromReports({rain, sentReport("c", kDay, 90)});
    // The rain report is left out of the count and the average, so the average is 90 / 1.
    EXPECT_EQ(mixed.normalReportCount(), 1);
    EXPECT_DOUBLE_EQ(mixed.averageMeters(), 90);
    EXPECT_EQ(mixed.light(), "Amarillo");
}

// The day's thresholds come from the normal report sent last. If a report has no sentAt, its
// updatedAt is used instead. Each frozen threshold that is null falls back to the current setting.
TEST_F(Productivity, DayThresholdsComeFromTheNormalReportSentLast)
{
    auto withThresholds = [](const char *id, double meters, std::optional<double> red, std::optional<double> green,
                             std::optional<DateTime> sentAt, DateTime updatedAt) {
        DailyReport r = sentReport(id, kDay, meters);
        r.submittedRedBelow = red;
        r.submittedGreenFrom = green;
        r.sentAt = sentAt;
        r.updatedAt = updatedAt;
        return r;
    };
    const DateTime morning = DateTime::local(2026, 3, 4, 9, 0);
    const DateTime evening = DateTime::local(2026, 3, 4, 19, 0);
    // 100 m: green with thresholds 50/90, yellow with the built-in 80/120.
    const DailyReport early = withThresholds("a", 50, 50.0, 90.0, morning, evening);
    const DailyReport late = withThresholds("b", 50, 10.0, 200.0, evening, morning);
    // The day total is 100 m. early was sent first but changed last, and the result is Amarillo
    // from late's 10/200, so sentAt rather than updatedAt picks the report. The order of the input
    // list makes no difference.
    EXPECT_EQ(DailyProductivity::fromReports({early, late}).light(), "Amarillo");
    EXPECT_EQ(DailyProductivity::fromReports({late, early}).light(), "Amarillo");

    // Without sentAt the last change orders the reports.
    const DailyReport unsent = withThresholds("c", 50, 50.0, 90.0, std::nullopt, DateTime::local(2026, 3, 5, 0, 0));
    // unsent's updatedAt is later than late's sentAt, so its 50/90 applies and 100 m is Verde.
    EXPECT_EQ(DailyProductivity::fromReports({late, unsent}).light(), "Verde");

    // A null frozen threshold falls back to the current setting, each on its own.
    const DailyReport onlyRed = withThresholds("d", 100, 110.0, std::nullopt, evening, evening);
    // Red 110 is frozen and green falls back to 120, so 100 m is Rojo.
    EXPECT_EQ(DailyProductivity::fromReports({onlyRed}).light(), "Rojo");
    const DailyReport onlyGreen = withThresholds("e", 100, std::nullopt, 100.0, evening, evening);
    // Red falls back to 80 and green 100 is frozen, so 100 m is Verde.
    EXPECT_EQ(DailyProductivity::fromReports({onlyGreen}).light(), "Verde");

    // A rain report sent later does not decide the thresholds.
    DailyReport rain = withThresholds("f", 0, 500.0, 600.0, DateTime::local(2026, 3, 4, 23, 0), evening);
    rain.dayType = WorkdayType::rain;
    // The rain report's 500/600 would make 100 m Rojo. Because rain is skipped, the last normal
    // report's 50/90 applies and gives Verde.
    EXPECT_EQ(DailyProductivity::fromReports({early, rain, withThresholds("g", 50, 50.0, 90.0, evening, evening)}).light(),
              "Verde");
}

TEST_F(Productivity, EmptyDayIsAnInvalidArgument)
{
    try {
        DailyProductivity::fromReports({});
        FAIL();
    } catch (const InvalidArgument &e) {
        // An empty list is rejected with this exact message.
        EXPECT_EQ(e.message(), "El resumen diario necesita al menos un parte enviado.");
    }
}

TEST_F(Productivity, KeyTrimsAndUpperCasesTheCrew)
{
    // The key is the normalised crew code, a bar, then the date as yyyy-MM-dd with the year padded
    // to four digits. The DateTime overload uses only its date.
    EXPECT_EQ(DailyProductivity::keyFor(" grupo-03 ", QDate(2026, 3, 4)), "GRUPO-03|2026-03-04");
    EXPECT_EQ(DailyProductivity::keyFor("G", QDate(987, 12, 31)), "G|0987-12-31");
    EXPECT_EQ(DailyProductivity::keyFor("G", DateTime::local(2026, 3, 4, 23, 59, 59)), "G|2026-03-04");
}

TEST_F(Productivity, GroupAndIndexTakeSentReportsByCrewAndDay)
{
    const QDate before(2026, 3, 3);
    DailyReport draft = sentReport("draft", kDay, 500, "GRUPO-01");
    draft.status = "draft";
    const QList<DailyReport> reports{
        sentReport("a", kDay, 60, "GRUPO-01"),   draft,
        sentReport("b", before, 10, "GRUPO-02"), sentReport("c", kDay, 60, " grupo-01"),
        sentReport("d", kDay, 130, "GRUPO-02"),  sentReport("e", DateTime::local(2026, 3, 4, 23, 30).date(), 1, "GRUPO-02"),
    };
    // The draft is dropped, leaving three crew-and-day groups, and the earlier day comes first.
    const QList<DailyProductivity> days = DailyProductivity::group(reports);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].date(), before);
    EXPECT_EQ(days[0].crewCode(), "GRUPO-02");

    const QHash<QString, DailyProductivity> index = DailyProductivity::index(reports);
    ASSERT_EQ(index.size(), 3);
    const DailyProductivity &one = index["GRUPO-01|2026-03-04"];
    EXPECT_EQ(one.reports().size(), 2) << "the draft never enters";
    EXPECT_EQ(one.reports()[0].id, "a");
    // Within a day, reports keep their input order. a and c give 120 m, which is Verde.
    EXPECT_EQ(one.reports()[1].id, "c");
    EXPECT_EQ(one.light(), "Verde");
    EXPECT_EQ(index["GRUPO-02|2026-03-04"].reports().size(), 2);
    // 130 + 1: the report made at 23:30 local still falls on the same day.
    EXPECT_DOUBLE_EQ(index["GRUPO-02|2026-03-04"].totalMeters(), 131);

    EXPECT_TRUE(DailyProductivity::group({draft}).isEmpty());
}

// applyConfiguration returns whether a row was taken. A row for the crew wins over rows with a
// null or missing crew_id. Among rows for the crew the later one wins, and among null-crew rows
// the earlier one wins. Null or non-numeric thresholds and non-boolean concept values leave the
// built-in values. A configuration without a usable row leaves the settings unchanged.
TEST_F(Productivity, ConfigurationRowsFromTheBackend)
{
    struct Case {
        const char *rows;
        const char *crewId;
        bool taken;
        ProductivityRules::Settings expected;
    };
    const ProductivityRules::Settings builtIn;
    auto with = [](double red, double green, bool trenches = true, bool crossings = true, bool connections = true,
                   bool breaking = false, bool restoration = false) {
        // Fields are in aggregate order: red, green, then the trenches, crossings, connections,
        // breaking and restoration flags. The flag defaults match the built-in settings.
        return ProductivityRules::Settings{red, green, trenches, crossings, connections, breaking, restoration};
    };
    const Case cases[] = {
        {R"([])", "crew-1", false, builtIn},
        {R"([{"crew_id":"other","red_below":1,"green_from":2}])", "crew-1", false, builtIn},
        {R"([{"crew_id":null,"red_below":60,"green_from":100,"productive_concepts":{"breaking":true}}])", "crew-1", true,
         with(60, 100, true, true, true, true)},
        {R"([{"crew_id":null,"red_below":60,"green_from":100},{"crew_id":"crew-1","red_below":70,"green_from":110}])",
         "crew-1", true, with(70, 110)},
        {R"([{"crew_id":"crew-1","red_below":70,"green_from":110},{"crew_id":"crew-1","red_below":75,"green_from":115},{"crew_id":null,"red_below":1,"green_from":2}])",
         "crew-1", true, with(75, 115)},
        {R"([{"crew_id":"crew-1","red_below":70,"green_from":110},{"crew_id":null,"red_below":60,"green_from":100},{"crew_id":null,"red_below":1,"green_from":2}])",
         "", true, with(60, 100)},
        {R"([{"crew_id":null,"red_below":null,"green_from":"150","productive_concepts":"trenches"}])", "", true, builtIn},
        {R"([{"red_below":90.5,"green_from":130,"productive_concepts":{"trenches":false,"crossings":null,"connections":"no","restoration":true}}])",
         "crew-1", true, with(90.5, 130, false, true, true, false, true)},
    };
    for (const Case &c : cases) {
        // Reset before each case because applyConfiguration changes the global settings. The cases
        // that expect builtIn depend on this reset.
        ProductivityRules::resetToBuiltIn();
        EXPECT_EQ(ProductivityRules::applyConfiguration(Json::parse(c.rows), QString::fromUtf8(c.crewId)), c.taken) << c.rows;
        EXPECT_EQ(ProductivityRules::settings(), c.expected) << c.rows;
    }
}
