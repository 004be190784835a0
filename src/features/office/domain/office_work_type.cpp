/*
 * Maps each office work-type filter to its Spanish label and decides whether a daily report falls
 * under it. The all filter takes every report. The entry-list types take reports with at least one
 * such entry. Breaking and restoration need positive metres, and noWork takes any report that is
 * not a normal day.
 */
#include "features/office/domain/office_work_type.h"

namespace zendrel {

QString label(OfficeWorkType type)
{
    switch (type) {
    case OfficeWorkType::all: return QStringLiteral("Todos los trabajos");
    case OfficeWorkType::trenches: return QStringLiteral("Zanjas");
    case OfficeWorkType::crossings: return QStringLiteral("Cruces");
    case OfficeWorkType::connections: return QStringLiteral("Acometidas");
    case OfficeWorkType::asphalt: return QStringLiteral("Asfalto reposición");
    case OfficeWorkType::hourly: return QStringLiteral("Trabajos por horas");
    case OfficeWorkType::breaking: return QStringLiteral("Picado");
    case OfficeWorkType::restoration: return QStringLiteral("Reposición");
    case OfficeWorkType::incidents: return QStringLiteral("Incidencias");
    case OfficeWorkType::noWork: return QStringLiteral("Lluvia o festivo");
    }
    // Reached only for a value outside the enum's named members, which gets an empty label.
    return {};
}

bool matches(OfficeWorkType type, const DailyReport &report)
{
    switch (type) {
    case OfficeWorkType::all: return true;
    case OfficeWorkType::trenches: return !report.trenches.isEmpty();
    case OfficeWorkType::crossings: return !report.crossings.isEmpty();
    case OfficeWorkType::connections: return !report.connections.isEmpty();
    case OfficeWorkType::asphalt: return !report.asphaltRestorations.isEmpty();
    case OfficeWorkType::hourly: return !report.hourly.isEmpty();
    case OfficeWorkType::breaking: return report.breakingMeters() > 0;
    case OfficeWorkType::restoration: return report.restoredMeters() > 0;
    case OfficeWorkType::incidents: return !report.incidents.isEmpty();
    case OfficeWorkType::noWork: return !report.isNormalDay();
    }
    // A value outside the named members matches no report.
    return false;
}

} // namespace zendrel
