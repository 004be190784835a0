#pragma once

#include "features/reports/domain/daily_report.h"

#include <QString>
#include <QStringList>

#include <array>

namespace zendrel {

enum class OfficeWorkType { all, trenches, crossings, connections, asphalt, hourly, breaking, restoration, incidents, noWork };

inline constexpr std::array<OfficeWorkType, 10> kOfficeWorkTypes{
    OfficeWorkType::all,     OfficeWorkType::trenches, OfficeWorkType::crossings,   OfficeWorkType::connections,
    OfficeWorkType::asphalt, OfficeWorkType::hourly,   OfficeWorkType::breaking,    OfficeWorkType::restoration,
    OfficeWorkType::incidents, OfficeWorkType::noWork};

QString label(OfficeWorkType type); // "Todos los trabajos", "Zanjas", ...

// Entry lists count entries whatever their metres; breaking and restoration look at metres.
bool matches(OfficeWorkType type, const DailyReport &report);

} // namespace zendrel
