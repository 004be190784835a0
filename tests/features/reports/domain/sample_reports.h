#pragma once

// Small builders shared by the domain tests: reports with just the entries a case needs.

#include "features/reports/domain/daily_report.h"

#include <QString>

namespace zendrel::test {

inline DailyReport reportOn(const QString &id, QDate day, const QString &crew = QStringLiteral("GRUPO-01"))
{
    DailyReport r(id, QStringLiteral("Proyecto Norte"), QStringLiteral("DP-12"), DateTime::fromLocalDate(day));
    r.crewCode = crew;
    return r;
}

inline Dig trench(const QString &id, double meters, double breaking = 0, double restored = 0)
{
    Dig d = Dig::newTrench(id);
    d.meters = meters;
    d.breaking = breaking > 0;
    d.breakingMeters = breaking;
    d.restored = restored > 0;
    d.restoredMeters = restored;
    return d;
}

inline Dig crossing(const QString &id, double meters)
{
    Dig d = Dig::newCrossing(id);
    d.meters = meters;
    return d;
}

inline ConnectionWork connection(const QString &id, double meters, bool performed = true)
{
    ConnectionWork c;
    c.id = id;
    c.client = QStringLiteral("Cliente");
    c.address = QStringLiteral("Calle Mayor 1");
    c.performed = performed;
    if (!performed)
        c.noConnectionReason = QStringLiteral("No");
    c.segments.append(ConnectionSegment{.id = id + QStringLiteral("-s"), .meters = meters});
    return c;
}

// A sent report of a normal day whose productive metres under the built-in rules are `trenchMeters`.
inline DailyReport sentReport(const QString &id, QDate day, double trenchMeters,
                              const QString &crew = QStringLiteral("GRUPO-01"))
{
    DailyReport r = reportOn(id, day, crew);
    r.trenches.append(trench(id + QStringLiteral("-t"), trenchMeters));
    r.status = QStringLiteral("sent");
    return r;
}

} // namespace zendrel::test
