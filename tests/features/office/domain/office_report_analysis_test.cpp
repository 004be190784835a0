/*
 * Tests how the office view turns loaded daily reports into what it shows. It checks period bounds
 * and work-type matching, then filtering by period, status, text fields, search and day light,
 * then the totals and the per-crew comparison of the filtered positions, and finally the option
 * lists for the filter choices. The analysis is built once from a report list, and filter returns
 * positions that totals and crewComparison consume. The fixture resets the productivity rules
 * before each test, because every light depends on them.
 */
#include "features/office/domain/office_report_analysis.h"

#include "features/reports/domain/productivity_rules.h"
#include "features/reports/domain/sample_reports.h"

#include <gtest/gtest.h>

using namespace zendrel;
using test::sentReport;

namespace {

// Wednesday.
const QDate kToday(2024, 3, 6);

// Used by the tests whose lights or totals depend on the productivity rules, so that each one
// starts from the built-in rules.
class OfficeAnalysis : public ::testing::Test {
protected:
    void SetUp() override { ProductivityRules::resetToBuiltIn(); }
};

QStringList idsOf(const QList<DailyReport> &reports)
{
    QStringList ids;
    for (const DailyReport &r : reports)
        ids.append(r.id);
    return ids;
}

// Builds a filter that sets only the period and leaves every other field at its default.
OfficeFilter from(OfficePeriod period)
{
    OfficeFilter f;
    f.period = period;
    return f;
}

} // namespace

// Weeks start on Monday, even across a new year: Wednesday 2025-01-01 maps to 2024-12-30. Months
// start on day 1. Custom takes both ends of its range, and with no range it starts at 2020-01-01.
// The other periods ignore any range. They have no last day, so dates after today are included.
TEST(OfficePeriodBounds, FirstAndLastDays)
{
    struct Case {
        OfficePeriod period;
        QDate today;
        std::optional<OfficeDateRange> range;
        QDate first;
        std::optional<QDate> last;
    };
    const OfficeDateRange march{QDate(2024, 3, 1), QDate(2024, 3, 15)};
    const Case cases[] = {
        {OfficePeriod::today, kToday, {}, kToday, {}},
        {OfficePeriod::week, QDate(2024, 3, 4), {}, QDate(2024, 3, 4), {}},  // Monday
        {OfficePeriod::week, QDate(2024, 3, 10), {}, QDate(2024, 3, 4), {}}, // Sunday
        {OfficePeriod::week, kToday, {}, QDate(2024, 3, 4), {}},
        {OfficePeriod::week, QDate(2024, 1, 3), {}, QDate(2024, 1, 1), {}},
        {OfficePeriod::week, QDate(2025, 1, 1), {}, QDate(2024, 12, 30), {}},
        {OfficePeriod::month, kToday, {}, QDate(2024, 3, 1), {}},
        {OfficePeriod::month, QDate(2024, 2, 29), {}, QDate(2024, 2, 1), {}},
        {OfficePeriod::custom, kToday, march, march.first, march.last},
        {OfficePeriod::custom, kToday, {}, QDate(2020, 1, 1), {}},
        {OfficePeriod::today, kToday, march, kToday, {}},
    };
    for (const Case &c : cases) {
        const OfficePeriodBounds b = OfficePeriodBounds::of(c.period, c.today, c.range);
        EXPECT_EQ(b.first, c.first) << label(c.period).toStdString() << " " << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(b.last, c.last) << label(c.period).toStdString();
    }
    QStringList labels;
    for (OfficePeriod p : kOfficePeriods)
        labels.append(label(p));
    EXPECT_EQ(labels.join(','), "Hoy,Semana,Mes,Rango");
}

// Each report holds one kind of item, and each work type must match exactly the listed reports.
// Crossings with breaking metres match both "crossings" and "breaking". A connection with 0 m and
// a false flag still matches "connections". The report with no items matches only "all".
TEST(OfficeWorkTypes, MatchingAndLabels)
{
    const DailyReport empty = test::reportOn("e", kToday);
    DailyReport trenchNoBreaking = empty;
    trenchNoBreaking.trenches = {test::trench("t", 10)};
    DailyReport broken = empty;
    broken.crossings = {test::trench("c", 0, 2)};
    DailyReport restored = empty;
    restored.trenches = {test::trench("t", 0, 0, 1)};
    DailyReport connected = empty;
    connected.connections = {test::connection("a", 0, false)};
    DailyReport asphalt = empty;
    asphalt.asphaltRestorations = {AsphaltRestoration{.id = "x"}};
    DailyReport hourly = empty;
    hourly.hourly = {HourlyWork{.id = "h"}};
    DailyReport incident = empty;
    incident.incidents = {Incident{.id = "i"}};
    DailyReport rain = empty;
    rain.dayType = WorkdayType::rain;
    DailyReport holiday = empty;
    holiday.dayType = WorkdayType::holiday;

    struct Case {
        OfficeWorkType type;
        QList<const DailyReport *> matching;
    };
    // The position of each report in this list identifies it in failure messages.
    const QList<const DailyReport *> all{&empty,     &trenchNoBreaking, &broken,   &restored, &connected,
                                         &asphalt,   &hourly,           &incident, &rain,     &holiday};
    const Case cases[] = {
        {OfficeWorkType::all, all},
        {OfficeWorkType::trenches, {&trenchNoBreaking, &restored}},
        {OfficeWorkType::crossings, {&broken}},
        {OfficeWorkType::connections, {&connected}},
        {OfficeWorkType::asphalt, {&asphalt}},
        {OfficeWorkType::hourly, {&hourly}},
        {OfficeWorkType::breaking, {&broken}},
        {OfficeWorkType::restoration, {&restored}},
        {OfficeWorkType::incidents, {&incident}},
        {OfficeWorkType::noWork, {&rain, &holiday}},
    };
    for (const Case &c : cases) {
        for (const DailyReport *r : all)
            EXPECT_EQ(matches(c.type, *r), c.matching.contains(r)) << label(c.type).toStdString() << " / " << all.indexOf(r);
    }
    EXPECT_EQ(OfficeReportAnalysis::workTypeOptions().join(','),
              "Todos los trabajos,Zanjas,Cruces,Acometidas,Asfalto reposición,Trabajos por horas,Picado,Reposición,"
              "Incidencias,Lluvia o festivo");
}

// Draft and returned reports never pass. With no upper bound, "today" and "week" include tomorrow.
// The week starts on Monday the 4th and drops Sunday the 3rd, and the month drops Feb 29. The 1–5
// March range keeps yesterday (the 5th) but not today. A custom period with no range starts in
// 2020, so the 2019 report is left out. Results keep load order.
TEST_F(OfficeAnalysis, PeriodAndStatus)
{
    DailyReport draft = sentReport("draft", kToday, 10);
    draft.status = "draft";
    DailyReport returned = sentReport("returned", kToday, 10);
    returned.status = "returned";
    const OfficeReportAnalysis analysis({
        sentReport("yesterday", kToday.addDays(-1), 10),
        sentReport("today", kToday, 10),
        sentReport("tomorrow", kToday.addDays(1), 10),
        draft,
        returned,
        sentReport("monday", QDate(2024, 3, 4), 10),
        sentReport("sunday", QDate(2024, 3, 3), 10),
        sentReport("march1", QDate(2024, 3, 1), 10),
        sentReport("feb29", QDate(2024, 2, 29), 10),
        sentReport("old", QDate(2019, 12, 31), 10),
    });
    struct Case {
        OfficeFilter filter;
        const char *ids;
    };
    OfficeFilter range = from(OfficePeriod::custom);
    range.customRange = OfficeDateRange{QDate(2024, 3, 1), QDate(2024, 3, 5)};
    const Case cases[] = {
        {from(OfficePeriod::today), "today,tomorrow"},
        {from(OfficePeriod::week), "yesterday,today,tomorrow,monday"},
        {from(OfficePeriod::month), "yesterday,today,tomorrow,monday,sunday,march1"},
        {range, "yesterday,monday,sunday,march1"},
        {from(OfficePeriod::custom), "yesterday,today,tomorrow,monday,sunday,march1,feb29"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(analysis.filtered(c.filter, kToday)).join(','), c.ids) << label(c.filter.period).toStdString();
}

TEST_F(OfficeAnalysis, TextFiltersAndSearch)
{
    // Report c is dated 2023, so the "PD-2024" search excludes it. Its trenches are replaced by
    // one hourly item, which makes it the only hourly report.
    DailyReport a = sentReport("6f1c2d3e-0000-4000-8000-000000000001", QDate(2024, 3, 5), 10, "GRUPO-03");
    a.dp = "DP-12";
    DailyReport b = sentReport("aa00bb11-0000-4000-8000-000000000002", QDate(2024, 3, 5), 10, "grupo-03");
    b.dp = "DP-2";
    b.project = "Proyecto Sur";
    DailyReport c = sentReport("cc00dd11-0000-4000-8000-000000000003", QDate(2023, 3, 5), 10, "GRUPO-10");
    c.dp = "dp-13";
    c.trenches.clear();
    c.hourly = {HourlyWork{"h", 1, 1, "x"}};
    const OfficeReportAnalysis analysis({a, b, c});
    OfficeFilter base = from(OfficePeriod::custom);

    struct Case {
        void (*set)(OfficeFilter &);
        const char *ids; // first six characters of the matching ids
    };
    // The search is trimmed and case-insensitive across dp, project, crew and reference. As the
    // cases show, the reference contains the work date and the uppercased start of the id. The
    // crew, project and dp filters stay case-sensitive, so "dp-2" finds nothing.
    const Case cases[] = {
        {[](OfficeFilter &) {}, "6f1c2d,aa00bb,cc00dd"},
        {[](OfficeFilter &f) { f.search = "dp-1"; }, "6f1c2d,cc00dd"},
        {[](OfficeFilter &f) { f.search = "  PD-2024 "; }, "6f1c2d,aa00bb"},
        {[](OfficeFilter &f) { f.search = "PD-20240305-AA00"; }, "aa00bb"},
        {[](OfficeFilter &f) { f.search = "sur"; }, "aa00bb"},
        {[](OfficeFilter &f) { f.search = "grupo-1"; }, "cc00dd"},
        {[](OfficeFilter &f) { f.search = "nada"; }, ""},
        {[](OfficeFilter &f) { f.crew = "GRUPO-03"; }, "6f1c2d"},
        {[](OfficeFilter &f) { f.crew = "grupo-03"; }, "aa00bb"},
        {[](OfficeFilter &f) { f.project = "Proyecto Norte"; }, "6f1c2d,cc00dd"},
        {[](OfficeFilter &f) { f.dp = "DP-2"; }, "aa00bb"},
        {[](OfficeFilter &f) { f.dp = "dp-2"; }, ""},
        {[](OfficeFilter &f) { f.workType = OfficeWorkType::hourly; }, "cc00dd"},
        // GRUPO-03 and grupo-03 share the day: 10 m + 10 m is red for both.
        {[](OfficeFilter &f) { f.light = "Rojo"; }, "6f1c2d,aa00bb,cc00dd"},
        {[](OfficeFilter &f) { f.light = "Verde"; }, ""},
    };
    for (const Case &c : cases) {
        OfficeFilter f = base;
        c.set(f);
        QStringList ids;
        for (const DailyReport &r : analysis.filtered(f, kToday))
            ids.append(r.id.left(6));
        EXPECT_EQ(ids.join(','), c.ids) << "search '" << f.search.toStdString() << "' crew " << f.crew.toStdString()
                                        << " dp " << f.dp.toStdString() << " light " << f.light.toStdString();
    }
}

TEST_F(OfficeAnalysis, LightBelongsToTheDayOverAllLoadedReports)
{
    // 60 m + 70 m of one crew and day make a green day even when a filter hides one report.
    DailyReport other = sentReport("b", QDate(2024, 3, 5), 70, " grupo-03");
    other.project = "Otro";
    const OfficeReportAnalysis analysis({sentReport("a", QDate(2024, 3, 5), 60, "GRUPO-03"), other});
    OfficeFilter f = from(OfficePeriod::week);
    f.light = "Verde";
    f.project = "Proyecto Norte";
    EXPECT_EQ(idsOf(analysis.filtered(f, kToday)), QStringList({"a"}));
    // Both reports resolve to the same day entry even though their crew codes differ in case and a
    // leading blank.
    EXPECT_EQ(analysis.dayFor(0), analysis.dayFor(1));
    EXPECT_EQ(analysis.dayFor(analysis.reports()[1])->light(), "Verde");
}

TEST_F(OfficeAnalysis, TotalsOfTheFilteredReports)
{
    // An empty list gives default totals.
    EXPECT_EQ(OfficeReportTotals::fromReports(QList<DailyReport>{}), OfficeReportTotals{});

    DailyReport a = sentReport("a", kToday, 50, "GRUPO-01");
    a.workers = 4;
    a.trenches[0].breaking = true;
    a.trenches[0].breakingMeters = 3;
    a.trenches[0].restored = true;
    a.trenches[0].restoredMeters = 2;
    a.crossings = {test::crossing("c", 6)};
    a.connections = {test::connection("k1", 5), test::connection("k2", 9, false)};
    a.hourly = {HourlyWork{"h1", 3, 2, "x"}, HourlyWork{"h2", 2, 1.5, "y"}};
    a.asphaltRestorations = {AsphaltRestoration{"r", "Acera", "Fino", 4, true, 1}};
    a.incidents = {Incident{.id = "i"}};
    DailyReport b = sentReport("b", kToday, 10, "grupo-01");
    b.validatedOfficialMeters = 30;
    DailyReport rain = sentReport("r", kToday, 10, "GRUPO-01");
    rain.dayType = WorkdayType::rain;

    // Two crews are counted because the codes are compared exactly, so "GRUPO-01" and "grupo-01"
    // are different. Productive metres are a's 50 + 6 + 5, plus b's official 30 in place of its
    // 10, while the rain report adds nothing. Trench metres still include every report: 50 + 10 +
    // 10 = 70. The connection marked false is neither counted as performed nor added to the
    // metres. Person-hours are 3 × 2 + 2 × 1.5 = 9.
    const OfficeReportTotals t = OfficeReportTotals::fromReports(QList<DailyReport>{a, b, rain});
    EXPECT_EQ(t.reportCount, 3);
    EXPECT_EQ(t.crewCount, 2);
    EXPECT_EQ(t.workers, 14);
    EXPECT_EQ(t.trenchCount, 3);
    EXPECT_EQ(t.crossingCount, 1);
    EXPECT_EQ(t.connectionsPerformed, 1);
    EXPECT_EQ(t.asphaltCount, 1);
    EXPECT_EQ(t.hourlyCount, 2);
    EXPECT_EQ(t.incidentCount, 1);
    EXPECT_DOUBLE_EQ(t.productiveMeters, 50 + 6 + 5 + 30);
    EXPECT_DOUBLE_EQ(t.trenchMeters, 70);
    EXPECT_DOUBLE_EQ(t.crossingMeters, 6);
    EXPECT_DOUBLE_EQ(t.connectionMeters, 5);
    EXPECT_DOUBLE_EQ(t.breakingMeters, 3);
    EXPECT_DOUBLE_EQ(t.restoredMeters, 2);
    EXPECT_DOUBLE_EQ(t.asphaltMeters, 4);
    EXPECT_DOUBLE_EQ(t.overwidthMeters, 1);
    EXPECT_DOUBLE_EQ(t.hours, 3.5);
    EXPECT_DOUBLE_EQ(t.personHours, 9);

    const OfficeReportAnalysis analysis({a, b, rain});
    // The cached pass over the week's positions must give the same totals as computing them
    // directly from the reports.
    EXPECT_EQ(analysis.totals(analysis.filter(from(OfficePeriod::week), kToday)), t);
}

TEST_F(OfficeAnalysis, CrewComparisonCountsDaysNotReports)
{
    const QDate monday(2024, 3, 4);
    const QDate tuesday(2024, 3, 5);
    DailyReport rain = sentReport("r", tuesday, 0, "GRUPO-02");
    rain.dayType = WorkdayType::rain;
    DailyReport draft = sentReport("d", tuesday, 500, "GRUPO-02");
    draft.status = "draft";
    const OfficeReportAnalysis analysis({
        sentReport("a1", monday, 60, "GRUPO-01"),
        sentReport("b1", monday, 130, "GRUPO-02"),
        sentReport("a2", monday, 70, "GRUPO-01"),
        sentReport("a3", tuesday, 90, "GRUPO-01"),
        rain,
        draft,
        sentReport("c1", tuesday, 5, "GRUPO-03"),
    });
    // GRUPO-01 has three reports over two days. Monday's 60 + 70 = 130 m is green and Tuesday's 90
    // m is yellow, and its 220 m puts it first. GRUPO-02 counts the rain day as black, and its
    // draft is excluded. GRUPO-03's 5 m is red.
    const QList<OfficeCrewComparisonRow> rows = analysis.crewComparison(analysis.filter(from(OfficePeriod::week), kToday));
    ASSERT_EQ(rows.size(), 3);
    OfficeCrewComparisonRow first;
    first.position = 1;
    first.crewCode = "GRUPO-01";
    first.reportCount = 3;
    first.dayCount = 2;
    first.trenchMeters = 220;
    first.productiveMeters = 220;
    first.greenDays = 1; // 130 m on Monday
    first.yellowDays = 1;
    EXPECT_EQ(rows[0], first);
    EXPECT_EQ(rows[1].crewCode, "GRUPO-02");
    EXPECT_EQ(rows[1].position, 2);
    EXPECT_EQ(rows[1].reportCount, 2);
    EXPECT_EQ(rows[1].dayCount, 2);
    EXPECT_EQ(rows[1].greenDays, 1);
    EXPECT_EQ(rows[1].blackDays, 1);
    EXPECT_EQ(rows[2].crewCode, "GRUPO-03");
    EXPECT_EQ(rows[2].redDays, 1);

    // Empty positions give no rows, and so does an analysis built with no reports.
    EXPECT_TRUE(analysis.crewComparison({}).isEmpty());
    EXPECT_TRUE(OfficeReportAnalysis().crewComparison({}).isEmpty());
}

TEST(OfficeOptions, NonBlankValuesOnceInCharacterCodeOrderAfterTodos)
{
    EXPECT_EQ(OfficeReportAnalysis::options({"GRUPO-2", "", "  ", "grupo-1", "GRUPO-10", "GRUPO-2", "Ávila", "Zamora"}),
              QStringList({"Todos", "GRUPO-10", "GRUPO-2", "Zamora", "grupo-1", "Ávila"}));
    EXPECT_EQ(OfficeReportAnalysis::options({}), QStringList({"Todos"}));
    EXPECT_EQ(OfficeReportAnalysis::lightOptions(), QStringList({"Todos", "Verde", "Amarillo", "Rojo", "Negro"}));

    DailyReport draft = sentReport("d", kToday, 1, "GRUPO-09");
    draft.status = "draft";
    draft.dp = " ";
    // The option lists are drawn from reports of every status, so the draft's crew appears. Its
    // blank dp is dropped.
    const OfficeReportAnalysis analysis({sentReport("a", kToday, 1, "GRUPO-01"), draft});
    EXPECT_EQ(analysis.crewOptions(), QStringList({"Todos", "GRUPO-01", "GRUPO-09"})) << "every status counts";
    EXPECT_EQ(analysis.dpOptions(), QStringList({"Todos", "DP-12"}));
    EXPECT_EQ(analysis.projectOptions(), QStringList({"Todos", "Proyecto Norte"}));
}
