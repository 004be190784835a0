#include "features/office/domain/office_report_totals.h"

#include <QSet>

namespace zendrel {

namespace {

// One pass over the reports; each field is summed in list order, as separate passes would.
class Accumulator {
public:
    void add(const DailyReport &r)
    {
        ++t.reportCount;
        crews.insert(r.crewCode);
        t.workers += r.workers;
        t.trenchCount += static_cast<int>(r.trenches.size());
        t.crossingCount += static_cast<int>(r.crossings.size());
        for (const ConnectionWork &c : r.connections) {
            if (c.performed)
                ++t.connectionsPerformed;
        }
        t.asphaltCount += static_cast<int>(r.asphaltRestorations.size());
        t.hourlyCount += static_cast<int>(r.hourly.size());
        t.incidentCount += static_cast<int>(r.incidents.size());
        t.productiveMeters += r.productiveMeters();
        t.trenchMeters += r.trenchMeters();
        t.crossingMeters += r.crossingMeters();
        t.connectionMeters += r.connectionMeters();
        t.breakingMeters += r.breakingMeters();
        t.restoredMeters += r.restoredMeters();
        t.asphaltMeters += r.asphaltRestorationMeters();
        t.overwidthMeters += r.asphaltOverwidthMeters();
        for (const HourlyWork &h : r.hourly)
            t.hours += h.hours;
        t.personHours += r.personHours();
    }

    OfficeReportTotals finish()
    {
        t.crewCount = static_cast<int>(crews.size());
        return t;
    }

private:
    OfficeReportTotals t;
    QSet<QString> crews;
};

} // namespace

OfficeReportTotals OfficeReportTotals::fromReports(const QList<DailyReport> &reports)
{
    Accumulator a;
    for (const DailyReport &r : reports)
        a.add(r);
    return a.finish();
}

OfficeReportTotals OfficeReportTotals::fromReports(const QList<const DailyReport *> &reports)
{
    Accumulator a;
    for (const DailyReport *r : reports)
        a.add(*r);
    return a.finish();
}

} // namespace zendrel
