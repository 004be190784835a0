#pragma once

#include "features/measurements/domain/official_report.h"
#include "features/reports/domain/daily_report.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zendrel {

// What validating an official report does to the daily reports it links, without the backend:
// the official metres of each linked report and the set of linked reports. Shared by the
// backend validation and the local one of the workflow screen.
class OfficialValidation {
public:
    static OfficialValidation fromLines(const QList<OfficialLine> &lines);

    // Every non-empty dailyReportId over all lines, productive or not, in order of first appearance.
    const QStringList &linkedReportIds() const { return m_linked; }
    bool links(const QString &dailyReportId) const { return m_meters.contains(dailyReportId); }
    // Sum of the productive lines' quantities; 0 for a linked report without productive lines.
    double metersFor(const QString &dailyReportId) const { return m_meters.value(dailyReportId, 0.0); }

    // Writes the official metres, id and reference into every linked report of `reports` and
    // freezes its traffic light again; returns the positions changed, in list order.
    QList<qsizetype> applyTo(const OfficialReport &official, QList<DailyReport> &reports) const;

    // Unlinks every report that carries `officialId` (the light is not frozen again); returns
    // the positions changed, in list order.
    static QList<qsizetype> clearFrom(const QString &officialId, QList<DailyReport> &reports);

private:
    QStringList m_linked;
    QHash<QString, double> m_meters;
};

} // namespace zendrel
