/*
 * Reduces a daily report to the counts and metres the dashboard shows, and sums those figures into
 * totals. fromReports takes either a list of reports or a list of pointers. Both go through one
 * template that also counts distinct crew codes. add sums figures only and leaves crewCount to its
 * caller.
 */
#include "features/office/domain/office_report_totals.h"

#include <QSet>

namespace zendrel {

namespace {

// Deref turns each list item into a report reference, so that lists of values and lists of
// pointers share one loop.
template<typename Reports, typename Deref>
OfficeReportTotals totalsOf(const Reports &reports, Deref deref)
{
    OfficeReportTotals t;
    QSet<QString> crews;
    for (const auto &item : reports) {
        const DailyReport &r = deref(item);
        crews.insert(r.crewCode);
        t.add(OfficeReportFigures::of(r));
    }
    // Distinct crew codes by exact text; an empty list gives 0.
    t.crewCount = static_cast<int>(crews.size());
    return t;
}

} // namespace

OfficeReportFigures OfficeReportFigures::of(const DailyReport &r)
{
    OfficeReportFigures f;
    f.workers = r.workers;
    f.trenchCount = static_cast<int>(r.trenches.size());
    f.crossingCount = static_cast<int>(r.crossings.size());
    // Connections not marked performed add nothing to this count.
    for (const ConnectionWork &c : r.connections) {
        if (c.performed)
            ++f.connectionsPerformed;
    }
    f.asphaltCount = static_cast<int>(r.asphaltRestorations.size());
    f.hourlyCount = static_cast<int>(r.hourly.size());
    f.incidentCount = static_cast<int>(r.incidents.size());
    f.productiveMeters = r.productiveMeters();
    f.trenchMeters = r.trenchMeters();
    f.crossingMeters = r.crossingMeters();
    f.connectionMeters = r.connectionMeters();
    f.breakingMeters = r.breakingMeters();
    f.restoredMeters = r.restoredMeters();
    f.asphaltMeters = r.asphaltRestorationMeters();
    f.overwidthMeters = r.asphaltOverwidthMeters();
    // A plain sum of the hourly entries' hours, kept apart from personHours, which the report
    // itself computes.
    for (const HourlyWork &h : r.hourly)
        f.hours += h.hours;
    f.personHours = r.personHours();
    return f;
}

void OfficeReportTotals::add(const OfficeReportFigures &f)
{
    // Every call counts one report, so reportCount equals the number of add calls.
    ++reportCount;
    workers += f.workers;
    trenchCount += f.trenchCount;
    crossingCount += f.crossingCount;
    connectionsPerformed += f.connectionsPerformed;
    asphaltCount += f.asphaltCount;
    hourlyCount += f.hourlyCount;
    incidentCount += f.incidentCount;
    productiveMeters += f.productiveMeters;
    trenchMeters += f.trenchMeters;
    crossingMeters += f.crossingMeters;
    connectionMeters += f.connectionMeters;
    breakingMeters += f.breakingMeters;
    restoredMeters += f.restoredMeters;
    asphaltMeters += f.asphaltMeters;
    overwidthMeters += f.overwidthMeters;
    hours += f.hours;
    personHours += f.personHours;
}

OfficeReportTotals OfficeReportTotals::fromReports(const QList<DailyReport> &reports)
{
    return totalsOf(reports, [](const DailyReport &r) -> const DailyReport & { return r; });
}

OfficeReportTotals OfficeReportTotals::fromReports(const QList<const DailyReport *> &reports)
{
    return totalsOf(reports, [](const DailyReport *r) -> const DailyReport & { return *r; });
}

} // namespace zendrel
