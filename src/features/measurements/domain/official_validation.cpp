/*
 * Turns an official report's lines into official metres for each linked daily report, then writes
 * that link into a list of daily reports or removes it. fromLines builds the state once and
 * applyTo reads it. clearFrom works from the official id alone and needs no lines.
 */
#include "features/measurements/domain/official_validation.h"

namespace zendrel {

OfficialValidation OfficialValidation::fromLines(const QList<OfficialLine> &lines)
{
    OfficialValidation v;
    for (const OfficialLine &line : lines) {
        if (line.dailyReportId.isEmpty())
            continue;
        // A report is registered at its first line even when that line is not productive. E.g.
        // lines A trench 10 m, A hourly and B hourly give A=10, B=0, linked in the order A, B.
        auto it = v.m_meters.find(line.dailyReportId);
        if (it == v.m_meters.end()) {
            it = v.m_meters.insert(line.dailyReportId, 0.0);
            v.m_linked.append(line.dailyReportId);
        }
        if (line.countsForProductivity())
            *it += line.quantity;
    }
    return v;
}

QList<qsizetype> OfficialValidation::applyTo(const OfficialReport &official, QList<DailyReport> &reports) const
{
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        DailyReport &r = reports[i];
        if (!links(r.id))
            continue;
        r.validatedOfficialMeters = metersFor(r.id);
        r.validatedOfficialId = official.id;
        r.validatedOfficialReference = official.reference;
        // Frozen after the three fields are written, so the snapshot is taken with the new
        // official values in place.
        r.freezeProductivitySnapshot();
        changed.append(i);
    }
    return changed;
}

QList<qsizetype> OfficialValidation::clearFrom(const QString &officialId, QList<DailyReport> &reports)
{
    QList<qsizetype> changed;
    // An empty id would match every report that was never linked.
    if (officialId.isEmpty())
        return changed;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        DailyReport &r = reports[i];
        if (r.validatedOfficialId != officialId)
            continue;
        r.validatedOfficialMeters.reset();
        r.validatedOfficialId.clear();
        r.validatedOfficialReference.clear();
        changed.append(i);
    }
    return changed;
}

} // namespace zendrel
