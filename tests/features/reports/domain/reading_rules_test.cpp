// What a report read from its JSON form turns into: which time stamps read, the one local day a
// work date falls on in every view (day key, reference, dashboard filter, official comparison),
// and whose frozen thresholds decide a day whatever the order of the list.

#include "features/reports/domain/daily_productivity.h"
#include "features/reports/domain/json_reader.h"
#include "features/reports/domain/productivity_rules.h"

#include "common/clock.h"
#include "features/measurements/domain/official_reconciliation.h"
#include "features/office/domain/office_report_analysis.h"
#include "support/local_zone.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace zendrel;

namespace {

const QString kCrew = QStringLiteral("GRUPO-02");
const QString kAll = QStringLiteral("Todos");
const char *const kIds[] = {"a1b2c3d4-0000-4000-8000-000000000001", "b2c3d4e5-0000-4000-8000-000000000002"};

// A sent report of 50 productive metres; `members` adds the work date and whatever the case needs.
DailyReport read(int n, const char *members)
{
    return DailyReport::fromJsonText(
        QStringLiteral(R"({"id":"%1","crewCode":"GRUPO-02","project":"Fibra Este","dp":"DP-04","status":"sent",)"
                       R"("trenches":[{"id":"t","meters":50}],%2})")
            .arg(QString::fromLatin1(kIds[n]), QString::fromUtf8(members)));
}

// How many of the reports each view puts on `day`: the daily groups, the day key, the dashboard
// with a range of that one day, and the official comparison limited to that day.
std::array<qsizetype, 4> onDay(const QList<DailyReport> &reports, QDate day)
{
    qsizetype grouped = 0;
    for (const DailyProductivity &d : DailyProductivity::group(reports)) {
        if (d.date() == day)
            grouped += d.reports().size();
    }
    qsizetype keyed = 0;
    for (const DailyReport &r : reports) {
        if (DailyProductivity::keyFor(r.crewCode, r.workDate) == DailyProductivity::keyFor(kCrew, day))
            ++keyed;
    }
    OfficeFilter filter;
    filter.period = OfficePeriod::custom;
    filter.customRange = OfficeDateRange{day, day};
    const qsizetype shown = OfficeReportAnalysis(reports).filter(filter, day).size();

    OfficialReport official;
    official.id = QStringLiteral("o1");
    official.project = QStringLiteral("Fibra Este");
    official.dp = QStringLiteral("DP-04");
    official.status = QStringLiteral("validated");
    official.from = DateTime::fromLocalDate(day.addDays(-5));
    official.to = DateTime::fromLocalDate(day.addDays(5));
    for (const DailyReport &r : reports) {
        OfficialLine line;
        line.id = r.id + QStringLiteral("-l");
        line.category = QStringLiteral("Zanja");
        line.unit = QStringLiteral("m");
        line.quantity = 40;
        line.dailyReportId = r.id;
        official.lines.append(line);
    }
    const int compared = OfficialReconciliation::compare(kCrew, kAll, kAll, day, day, reports, {official}).dailyReportCount;
    return {grouped, keyed, shown, compared};
}

} // namespace

TEST(ReadingRules, TimeStampsWorkDaysAndTheDaysThresholds)
{
    struct Case {
        const char *what;
        std::vector<const char *> reports; // JSON members of each report, in the store's order
        const char *failingKey;            // reading fails naming this key; the rest is then unused
        QDate day;                         // the local day every view puts the reports on
        const char *light;                 // the day's light, whatever the order of the list
    };
    const Case cases[] = {
        // A time stamp that is there but is not text is a wrongly typed value.
        {"createdAt a number", {R"("workDate":"2026-03-04","createdAt":12)"}, "createdAt", {}, nullptr},
        {"updatedAt a boolean", {R"("workDate":"2026-03-04","updatedAt":true)"}, "updatedAt", {}, nullptr},
        {"sentAt an object", {R"("workDate":"2026-03-04","sentAt":{})"}, "sentAt", {}, nullptr},
        // Reduced precision: the hour alone, with or without a zone.
        {"hour only", {R"("workDate":"2024-01-01T10")"}, nullptr, {2024, 1, 1}, "Rojo"},
        {"hour in UTC, the evening before here", {R"("workDate":"2024-01-01T02Z")"}, nullptr, {2023, 12, 31}, "Rojo"},
        {"hour with an offset", {R"("workDate":"2024-01-01T10+02:00")"}, nullptr, {2024, 1, 1}, "Rojo"},
        {"sent times to the hour still order the day",
         {R"("workDate":"2026-03-04","sentAt":"2026-03-04T18","submittedRedBelow":50,"submittedGreenFrom":90)",
          R"("workDate":"2026-03-04","sentAt":"2026-03-04T09:30","submittedRedBelow":10,"submittedGreenFrom":200)"},
         nullptr, {2026, 3, 4}, "Verde"},
        // A work date with a zone falls on the local day, not on the day of its own zone or of UTC.
        {"five hours west of UTC", {R"("workDate":"2026-03-01T23:30:00-05:00")"}, nullptr, {2026, 3, 1}, "Rojo"},
        {"UTC, already the next day there", {R"("workDate":"2026-03-02T03:00:00.000Z")"}, nullptr, {2026, 3, 1}, "Rojo"},
        {"east of UTC, the next day in its zone", {R"("workDate":"2026-03-02T01:00:00+02:00")"}, nullptr, {2026, 3, 1},
         "Rojo"},
        {"a local and a zoned work date share the day",
         {R"("workDate":"2026-03-01T08:00:00")", R"("workDate":"2026-03-02T03:00:00Z")"}, nullptr, {2026, 3, 1},
         "Amarillo"},
        // Sent at the same moment: the later report in the store's order gives the thresholds.
        {"same sent time, the later change",
         {R"("workDate":"2026-03-04","sentAt":"2026-03-04T18:00:00","updatedAt":"2026-03-04T17:00:00Z",)"
          R"("submittedRedBelow":10,"submittedGreenFrom":200)",
          R"("workDate":"2026-03-04","sentAt":"2026-03-04T18:00:00","updatedAt":"2026-03-04T17:30:00Z",)"
          R"("submittedRedBelow":50,"submittedGreenFrom":90)"},
         nullptr, {2026, 3, 4}, "Verde"},
        {"same sent time and change, the later work time",
         {R"("workDate":"2026-03-04T08:00","sentAt":"2026-03-04T18:00:00","updatedAt":"2026-03-04T17:00:00Z",)"
          R"("submittedRedBelow":50,"submittedGreenFrom":90)",
          R"("workDate":"2026-03-04T10:00","sentAt":"2026-03-04T18:00:00","updatedAt":"2026-03-04T17:00:00Z",)"
          R"("submittedRedBelow":10,"submittedGreenFrom":200)"},
         nullptr, {2026, 3, 4}, "Amarillo"},
        {"everything the same, the id",
         {R"("workDate":"2026-03-04","sentAt":"2026-03-04T18:00:00","updatedAt":"2026-03-04T17:00:00Z",)"
          R"("submittedRedBelow":50,"submittedGreenFrom":90)",
          R"("workDate":"2026-03-04","sentAt":"2026-03-04T18:00:00","updatedAt":"2026-03-04T17:00:00Z",)"
          R"("submittedRedBelow":10,"submittedGreenFrom":200)"},
         nullptr, {2026, 3, 4}, "Amarillo"},
    };

    // Five hours behind UTC in March, so the local day and the UTC day of a late hour differ.
    test::inLocalZone("America/New_York", [&cases] {
        ProductivityRules::resetToBuiltIn();
        // Missing time stamps become "now": earlier than every time above.
        const ScopedClock clock(DateTime::local(2024, 1, 1));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            QList<DailyReport> reports;
            try {
                for (std::size_t i = 0; i < c.reports.size(); ++i)
                    reports.append(read(static_cast<int>(i), c.reports[i]));
            } catch (const JsonReadError &e) {
                EXPECT_EQ(e.key(), QString::fromUtf8(c.failingKey ? c.failingKey : "")) << e.what();
                continue;
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            if (c.failingKey) {
                ADD_FAILURE() << "was read";
                continue;
            }
            const qsizetype n = reports.size();
            EXPECT_EQ(onDay(reports, c.day), (std::array<qsizetype, 4>{n, n, n, n}));
            EXPECT_EQ(onDay(reports, c.day.addDays(-1)), (std::array<qsizetype, 4>{0, 0, 0, 0}));
            EXPECT_EQ(onDay(reports, c.day.addDays(1)), (std::array<qsizetype, 4>{0, 0, 0, 0}));
            const QString number = QStringLiteral("PD-") + c.day.toString(QStringLiteral("yyyyMMdd"));
            EXPECT_EQ(reports[0].reference(), number + QStringLiteral("-A1B2C3"));

            const QList<DailyReport> reversed(reports.crbegin(), reports.crend());
            for (const QList<DailyReport> &order : {reports, reversed}) {
                EXPECT_EQ(DailyProductivity::fromReports(order).light(), QString::fromUtf8(c.light));
                const OfficeReportAnalysis analysis(order);
                const DailyProductivity *day = analysis.dayFor(order[0]);
                ASSERT_NE(day, nullptr);
                EXPECT_EQ(day->light(), QString::fromUtf8(c.light));
            }
        }
        ProductivityRules::resetToBuiltIn();
    });
}
