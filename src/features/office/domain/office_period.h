#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace zendrel {

enum class OfficePeriod { today, week, month, custom };

inline constexpr std::array<OfficePeriod, 4> kOfficePeriods{OfficePeriod::today, OfficePeriod::week,
                                                            OfficePeriod::month, OfficePeriod::custom};

QString label(OfficePeriod period); // "Hoy", "Semana", "Mes", "Rango"

// A chosen range of calendar days, both ends included.
struct OfficeDateRange {
    QDate first;
    QDate last;
    bool operator==(const OfficeDateRange &) const = default;
};

// The days a period covers. Only a custom range has a last day: reports dated after today
// still fall in "today", "week" and "month".
struct OfficePeriodBounds {
    QDate first;
    std::optional<QDate> last;

    // `today` is the current local date, injected so callers decide where "now" comes from.
    static OfficePeriodBounds of(OfficePeriod period, QDate today, const std::optional<OfficeDateRange> &customRange);

    bool contains(QDate day) const { return day >= first && (!last || day <= *last); }
    bool operator==(const OfficePeriodBounds &) const = default;
};

} // namespace zendrel
