/*
 * Maps each dashboard period to its display label and to the days it covers: a first day, plus a
 * last day for a custom range only.
 */
#include "features/office/domain/office_period.h"

namespace zendrel {

QString label(OfficePeriod period)
{
    switch (period) {
    case OfficePeriod::today: return QStringLiteral("Hoy");
    case OfficePeriod::week: return QStringLiteral("Semana");
    case OfficePeriod::month: return QStringLiteral("Mes");
    case OfficePeriod::custom: return QStringLiteral("Rango");
    }
    return {};
}

OfficePeriodBounds OfficePeriodBounds::of(OfficePeriod period, QDate today,
                                          const std::optional<OfficeDateRange> &customRange)
{
    switch (period) {
    case OfficePeriod::today: return {today, std::nullopt};
    // Steps back to Monday: a Wednesday (day 3) moves back 2 days.
    case OfficePeriod::week: return {today.addDays(-(today.dayOfWeek() - 1)), std::nullopt}; // Monday is 1
    case OfficePeriod::month: return {QDate(today.year(), today.month(), 1), std::nullopt};
    case OfficePeriod::custom:
        if (customRange)
            return {customRange->first, customRange->last};
        // A custom period without a chosen range starts at 2020-01-01 and has no last day.
        return {QDate(2020, 1, 1), std::nullopt};
    }
    return {today, std::nullopt};
}

} // namespace zendrel
