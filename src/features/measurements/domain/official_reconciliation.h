#pragma once

#include "features/measurements/domain/official_report.h"
#include "features/reports/domain/daily_report.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zendrel {

// One share of a proportional distribution.
struct OfficialAllocation {
    DailyReport report;
    double quantity = 0; // in the line's unit, rounded to hundredths
};

// Estimated against official quantity for one category and unit.
struct OfficialComparisonRow {
    QString category;
    QString unit;
    double provisional = 0;
    double official = 0;

    // (official − provisional) ÷ provisional × 100; none when nothing was declared.
    std::optional<double> differencePercent() const;
    bool operator==(const OfficialComparisonRow &) const = default;
};

struct OfficialComparisonResult {
    QList<OfficialComparisonRow> rows; // by "category|unit", in character-code order
    int officialReportCount = 0;
    int dailyReportCount = 0;
    int unlinkedLineCount = 0;

    // Sums over the rows of "Zanja", "Cruce" and "Acometida" in "m".
    double provisionalProductiveMeters() const;
    double officialProductiveMeters() const;
};

// The arithmetic that ties official line items to the crews' daily reports. Stateless; it
// changes nothing it is given.
class OfficialReconciliation {
public:
    // What the report itself declared in a category; 0 for categories without an estimate.
    static double provisionalForCategory(const DailyReport &report, const QString &category);

    // Spreads the line's quantity over the sent normal-day candidates in proportion to what each
    // declared in the line's category; the last share takes the rest so the shares add up.
    static QList<OfficialAllocation> allocationPreview(const OfficialLine &line, const QList<DailyReport> &candidates);

    // The allocations as new lines, one per share, each with a fresh id from `newId`.
    static QList<OfficialLine> distributeLine(const std::function<QString()> &newId, const OfficialLine &line,
                                              const QList<DailyReport> &candidates);

    // Estimated against official quantities over the validated official reports that pass the
    // filters ("Todos" means no filter; days are local calendar days, both ends inclusive).
    static OfficialComparisonResult compare(const QString &crew, const QString &project, const QString &dp,
                                            std::optional<QDate> startDay, std::optional<QDate> endDay,
                                            const QList<DailyReport> &dailyReports,
                                            const QList<OfficialReport> &officialReports);
};

} // namespace zendrel
