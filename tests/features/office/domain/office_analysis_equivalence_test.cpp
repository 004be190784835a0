// The analysis works from figures cached once per load; this checks it against the rules
// applied report by report, on a random load with the awkward cases mixed in (crew codes that
// differ only in case or blanks, drafts, rain days, official metres, dates around today).

#include "features/office/domain/office_report_analysis.h"

#include "features/reports/domain/productivity_rules.h"
#include "features/reports/domain/sample_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace zendrel;

namespace {

// A fixed today makes the period bounds and the random dates reproducible.
const QDate kToday(2024, 3, 6);

QList<DailyReport> randomLoad(int count)
{
    // A fixed seed gives the same load on every run, so any mismatch can be repeated.
    std::mt19937 rng(7);
    // These codes differ only in case or a leading blank. The crew filter compares codes exactly,
    // while the day key groups such variants, so the two passes must agree on both behaviours.
    const QStringList crews{"GRUPO-01", "grupo-01", " GRUPO-01", "GRUPO-02", "GRUPO-03", "Grupo-03", "GRUPO-10"};
    QList<DailyReport> out;
    for (int i = 0; i < count; ++i) {
        // rng() % 40 - 30 spreads the days from 30 days before today to 9 days after it, which
        // covers the month, the week and future dates.
        const QDate day = kToday.addDays(static_cast<int>(rng() % 40) - 30);
        // The index suffix keeps the ids distinct even when the random prefix repeats. The metres
        // run from 0 to 149.9 in 0.1 steps.
        DailyReport r = test::sentReport(QStringLiteral("%1-%2").arg(rng() % 100000).arg(i), day,
                                         static_cast<double>(rng() % 1500) / 10.0, crews[rng() % crews.size()]);
        r.project = QStringLiteral("Proyecto %1").arg(rng() % 3);
        r.dp = QStringLiteral("DP-%1").arg(rng() % 15);
        if (rng() % 8 == 0)
            r.status = "draft";
        if (rng() % 12 == 0)
            r.dayType = rng() % 2 ? WorkdayType::rain : WorkdayType::holiday;
        if (rng() % 3 == 0)
            r.crossings = {test::crossing("c", static_cast<double>(rng() % 300) / 10.0)};
        if (rng() % 3 == 0)
            r.trenches[0].breakingMeters = static_cast<double>(rng() % 50) / 10.0;
        if (rng() % 4 == 0)
            r.connections = {test::connection("a", 3.3, rng() % 2 == 0)};
        if (rng() % 5 == 0)
            r.hourly = {HourlyWork{"h", static_cast<std::int64_t>(rng() % 4), 0.1 * (rng() % 30), "x"}};
        if (rng() % 7 == 0)
            r.validatedOfficialMeters = static_cast<double>(rng() % 2000) / 10.0;
        // Only sent reports, and only half of them, get a sending time at a whole-second offset
        // within the work day, a frozen snapshot and a red threshold from 60 to 99. This mixes
        // frozen and live lights in the load.
        if (r.isSent() && rng() % 2 == 0) {
            r.sentAt = DateTime::fromLocalDate(day).addMicroseconds(static_cast<std::int64_t>(rng() % 86400) * 1000000);
            r.freezeProductivitySnapshot();
            r.submittedRedBelow = 60 + rng() % 40;
        }
        out.append(r);
    }
    return out;
}

// The nine steps, report by report.
QList<DailyReport> plainFilter(const QList<DailyReport> &all, const OfficeFilter &f)
{
    // The days are indexed over the whole load, not over the filtered reports, so a day's light
    // also counts reports that the other criteria drop.
    const QHash<QString, DailyProductivity> days = DailyProductivity::index(all);
    const OfficePeriodBounds bounds = OfficePeriodBounds::of(f.period, kToday, f.customRange);
    // The search is trimmed and lowercased once, then compared with the lowercased project, dp,
    // crew code and reference.
    const QString search = f.search.trimmed().toLower();
    QList<DailyReport> out;
    for (const DailyReport &r : all) {
        const QDate day = r.workDate.date();
        const bool pass = r.status == "sent" && day >= bounds.first && (!bounds.last || day <= *bounds.last)
            && (f.light == "Todos" || days[DailyProductivity::keyFor(r.crewCode, day)].light() == f.light)
            && (f.crew == "Todos" || r.crewCode == f.crew) && (f.project == "Todos" || r.project == f.project)
            && (f.dp == "Todos" || r.dp == f.dp) && matches(f.workType, r)
            && (search.isEmpty() || r.project.toLower().contains(search) || r.dp.toLower().contains(search)
                || r.crewCode.toLower().contains(search) || r.reference().toLower().contains(search));
        if (pass)
            out.append(r);
    }
    return out;
}

// Rows are created in order of a crew's first report and grouped by exact crew code. dayKeys runs
// parallel to rows by index and records the day keys already counted for each row.
QList<OfficeCrewComparisonRow> plainComparison(const QList<DailyReport> &all, const QList<DailyReport> &filtered)
{
    const QHash<QString, DailyProductivity> days = DailyProductivity::index(all);
    QList<OfficeCrewComparisonRow> rows;
    QList<QSet<QString>> dayKeys;
    for (const DailyReport &r : filtered) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const auto &row) { return row.crewCode == r.crewCode; });
        if (it == rows.end()) {
            rows.append(OfficeCrewComparisonRow{});
            rows.back().crewCode = r.crewCode;
            dayKeys.append(QSet<QString>{});
            it = rows.end() - 1;
        }
        OfficeCrewComparisonRow &row = *it;
        ++row.reportCount;
        row.trenchMeters += r.trenchMeters();
        row.crossingMeters += r.crossingMeters();
        row.connectionMeters += r.connectionMeters();
        row.personHours += r.personHours();
        row.productiveMeters += r.productiveMeters();
        const QString key = DailyProductivity::keyFor(r.crewCode, r.workDate);
        QSet<QString> &seen = dayKeys[it - rows.begin()];
        // The metres of every report were added above, but a day already seen for this crew is not
        // counted again, so each day's light is counted once.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        ++row.dayCount;
        const QString light = days[key].light();
        row.greenDays += light == "Verde";
        row.yellowDays += light == "Amarillo";
        row.redDays += light == "Rojo";
        row.blackDays += light == "Negro";
    }
    // The stable sort puts rows in descending order of productive metres and keeps
    // first-appearance order on ties. Positions are then numbered from 1.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.productiveMeters > b.productiveMeters; });
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].position = static_cast<int>(i + 1);
    return rows;
}

} // namespace

TEST(OfficeAnalysisEquivalence, CachedPassGivesTheSameResultsAsReportByReport)
{
    ProductivityRules::resetToBuiltIn();
    const QList<DailyReport> all = randomLoad(1500);
    const OfficeReportAnalysis analysis(all);

    QList<OfficeFilter> filters;
    for (OfficePeriod p : kOfficePeriods) {
        OfficeFilter f;
        f.period = p;
        filters.append(f);
    }
    // Every variant starts from a custom period with no range, so only the field that the lambda
    // changes narrows the load.
    const auto variant = [&](auto change) {
        OfficeFilter f;
        f.period = OfficePeriod::custom;
        change(f);
        filters.append(f);
    };
    variant([](OfficeFilter &f) { f.customRange = OfficeDateRange{kToday.addDays(-10), kToday.addDays(-2)}; });
    for (const QString &light : OfficeReportAnalysis::lightOptions())
        variant([&](OfficeFilter &f) { f.light = light; });
    for (OfficeWorkType t : kOfficeWorkTypes)
        variant([&](OfficeFilter &f) { f.workType = t; });
    for (const char *crew : {"GRUPO-01", "grupo-01", " GRUPO-01", "GRUPO-9"})
        variant([&](OfficeFilter &f) { f.crew = crew; });
    // The last search is a string holding a NUL character. Passing size 2 when the first byte is
    // zero keeps that character, while the others are read up to their terminator.
    for (const char *search : {"grupo-0", " DP-1", "pd-2024022", "proyecto 2", "zz", "\0x"})
        variant([&](OfficeFilter &f) { f.search = QString::fromUtf8(search, search[0] ? -1 : 2); });
    variant([](OfficeFilter &f) {
        f.project = "Proyecto 1";
        f.dp = "DP-3";
        f.light = "Rojo";
    });

    // For each filter, the positions, the filtered reports, the totals and the crew comparison
    // must all equal the plain report-by-report results. ASSERT_EQ stops the test before lists of
    // different sizes are compared.
    for (const OfficeFilter &f : filters) {
        const QList<DailyReport> expected = plainFilter(all, f);
        const QList<qsizetype> positions = analysis.filter(f, kToday);
        const QList<DailyReport> got = analysis.filtered(f, kToday);
        const std::string what = label(f.period).toStdString() + " light " + f.light.toStdString() + " crew '"
            + f.crew.toStdString() + "' search '" + f.search.toStdString() + "' " + label(f.workType).toStdString();
        ASSERT_EQ(got.size(), expected.size()) << what;
        EXPECT_TRUE(got == expected) << what;
        EXPECT_EQ(analysis.totals(positions), OfficeReportTotals::fromReports(expected)) << what;
        EXPECT_EQ(analysis.crewComparison(positions), plainComparison(all, expected)) << what;
    }
    // filters[2] is the month period. Requiring over 200 reports in it keeps the comparison from
    // passing on a nearly empty selection.
    EXPECT_GT(analysis.filter(filters[2], kToday).size(), 200) << "the load should exercise the month";
}
