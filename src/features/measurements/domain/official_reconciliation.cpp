/*
 * Holds the arithmetic between official report lines and the crews' daily reports. A fixed table
 * of eight estimates maps each category to its unit and to the DailyReport figure for it.
 * provisionalForCategory looks categories up in that table. allocationPreview uses those figures
 * as weights to split one official quantity into rounded shares, and distributeLine turns the
 * shares into new lines. compare filters the official reports and adds their linked lines per
 * category and unit as official totals. It then adds the table's estimates over the daily reports
 * those lines reach as provisional totals, and returns one row per key.
 */
#include "features/measurements/domain/official_reconciliation.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace zendrel {

namespace {

// Filter value meaning no filter; compared verbatim, so any other text, whatever its casing,
// filters.
const QString kAll = QStringLiteral("Todos");

// One row of the estimate table: a category, its unit, and a function that reads that figure from
// a report.
struct Estimate {
    QString category;
    QString unit;
    double (*quantity)(const DailyReport &);
};

// The categories a daily report declares, in the order the comparison files them.
const std::array<Estimate, 8> &estimates()
{
    static const std::array<Estimate, 8> list{{
        {QStringLiteral("Zanja"), QStringLiteral("m"), [](const DailyReport &r) { return r.trenchMeters(); }},
        {QStringLiteral("Cruce"), QStringLiteral("m"), [](const DailyReport &r) { return r.crossingMeters(); }},
        {QStringLiteral("Acometida"), QStringLiteral("m"), [](const DailyReport &r) { return r.connectionMeters(); }},
        {QStringLiteral("Picado"), QStringLiteral("m"), [](const DailyReport &r) { return r.breakingMeters(); }},
        {QStringLiteral("Reposición"), QStringLiteral("m"), [](const DailyReport &r) { return r.restoredMeters(); }},
        {QStringLiteral("Asfalto reposición"), QStringLiteral("m"),
         [](const DailyReport &r) { return r.asphaltRestorationMeters(); }},
        {QStringLiteral("Trabajo por horas"), QStringLiteral("h-persona"),
         [](const DailyReport &r) { return r.personHours(); }},
        {QStringLiteral("Incidencia"), QStringLiteral("ud"),
         [](const DailyReport &r) { return static_cast<double>(r.incidents.size()); }},
    }};
    return list;
}

// Only metre rows of the three productive categories count, so a "Zanja" row in another unit stays
// out of the productive sums.
bool isProductiveRow(const OfficialComparisonRow &row)
{
    return row.unit == QLatin1String("m")
        && (row.category == QLatin1String("Zanja") || row.category == QLatin1String("Cruce")
            || row.category == QLatin1String("Acometida"));
}

// Rounds to two decimals, e.g. 3.333… becomes 3.33 and 6.666… becomes 6.67; std::round takes
// halves away from zero.
double hundredths(double value) { return std::round(value * 100) / 100; }

// Totals of one "category|unit" key. Category and unit are kept apart rather than split from the
// key again, so a "|" inside a category cannot move text into the unit.
struct Totals {
    QString category;
    QString unit;
    // Each side stays empty until something is added to it, so a key seen on only one side reports
    // 0 for the other.
    std::optional<double> provisional;
    std::optional<double> official;
};

} // namespace

std::optional<double> OfficialComparisonRow::differencePercent() const
{
    // Exact comparison: any non-zero declared figure, however small, yields a percentage.
    if (provisional == 0)
        return std::nullopt;
    // With provisional 80, an official 100 gives (100 − 80) ÷ 80 × 100 = 25, and an official 60
    // gives −25.
    return (official - provisional) / provisional * 100;
}

double OfficialComparisonResult::provisionalProductiveMeters() const
{
    double sum = 0;
    for (const OfficialComparisonRow &row : rows) {
        if (isProductiveRow(row))
            sum += row.provisional;
    }
    return sum;
}

double OfficialComparisonResult::officialProductiveMeters() const
{
    double sum = 0;
    for (const OfficialComparisonRow &row : rows) {
        if (isProductiveRow(row))
            sum += row.official;
    }
    return sum;
}

double OfficialReconciliation::provisionalForCategory(const DailyReport &report, const QString &category)
{
    for (const Estimate &e : estimates()) {
        if (e.category == category)
            return e.quantity(report);
    }
    // Categories outside the table, such as "Otro", weigh nothing.
    return 0;
}

QList<OfficialAllocation> OfficialReconciliation::allocationPreview(const OfficialLine &line,
                                                                    const QList<DailyReport> &candidates)
{
    std::vector<std::pair<const DailyReport *, double>> weighted;
    double total = 0;
    for (const DailyReport &r : candidates) {
        // Unsent reports and days that are not normal are skipped before any weighing.
        if (!r.isSent() || !r.isNormalDay())
            continue;
        const double w = provisionalForCategory(r, line.category);
        // Written as !(w > 0) so that zero, negative and NaN weights are all dropped.
        if (!(w > 0))
            continue;
        weighted.emplace_back(&r, w);
        total += w;
    }
    const double q = line.quantity;
    QList<OfficialAllocation> out;
    // A quantity that is not positive, or no candidate with a positive weight, gives no shares at
    // all.
    if (!(q > 0) || !(total > 0))
        return out;

    out.reserve(static_cast<qsizetype>(weighted.size()));
    double allocated = 0;
    for (std::size_t i = 0; i < weighted.size(); ++i) {
        const auto &[report, w] = weighted[i];
        const bool last = i + 1 == weighted.size();
        // Quantity 10 over weights 1, 1 and 1 (total 3) gives 3.33, 3.33, then 10 − 6.66 = 3.34
        // for the last, so the shares add up to 10 exactly.
        const double share = last ? hundredths(q - allocated) : hundredths(q * w / total);
        // The running sum is rounded as well, so floating-point error does not build up over many
        // shares.
        allocated = hundredths(allocated + share);
        out.append(OfficialAllocation{*report, share});
    }
    return out;
}

QList<OfficialLine> OfficialReconciliation::distributeLine(const std::function<QString()> &newId,
                                                           const OfficialLine &line,
                                                           const QList<DailyReport> &candidates)
{
    QList<OfficialLine> out;
    for (const OfficialAllocation &a : allocationPreview(line, candidates)) {
        OfficialLine l;
        // newId is called once per share, in share order.
        l.id = newId();
        l.category = line.category;
        l.description = line.description;
        l.surface = line.surface;
        l.unit = line.unit;
        // Every new line is marked with kProportionalZone, carries its share as a quantity, and
        // has people and hours set to 0.
        l.zone = kProportionalZone;
        l.quantity = a.quantity;
        l.people = 0;
        l.hours = 0;
        l.dailyReportId = a.report.id;
        out.append(l);
    }
    return out;
}

OfficialComparisonResult OfficialReconciliation::compare(const QString &crew, const QString &project,
                                                         const QString &dp, std::optional<QDate> startDay,
                                                         std::optional<QDate> endDay,
                                                         const QList<DailyReport> &dailyReports,
                                                         const QList<OfficialReport> &officialReports)
{
    QHash<QString, const DailyReport *> byId;
    byId.reserve(dailyReports.size());
    for (const DailyReport &r : dailyReports)
        byId.insert(r.id, &r); // a later report with the same id replaces an earlier one

    const bool anyCrew = crew == kAll;
    // A report passes the crew filter when at least one of its lines points to a daily report of
    // that crew; lines whose report is absent from the list never match.
    auto linksCrew = [&](const OfficialReport &o) {
        for (const OfficialLine &l : o.lines) {
            const DailyReport *r = byId.value(l.dailyReportId);
            if (r && r->crewCode == crew)
                return true;
        }
        return false;
    };

    OfficialComparisonResult result;
    std::map<QString, Totals> totals; // QString's operator< compares character codes
    // Finds or creates the totals for a key such as "Zanja|m". The official and provisional passes
    // below share these entries.
    auto totalsFor = [&](const QString &category, const QString &unit) -> Totals & {
        const QString key = category + QLatin1Char('|') + unit;
        auto it = totals.find(key);
        if (it == totals.end())
            it = totals.emplace(key, Totals{category, unit, std::nullopt, std::nullopt}).first;
        return it->second;
    };

    QList<const DailyReport *> contributing;
    QSet<QString> contributingIds;
    for (const OfficialReport &o : officialReports) {
        if (!o.isValidated())
            continue;
        if (project != kAll && project != o.project)
            continue;
        if (dp != kAll && dp != o.dp)
            continue;
        // Overlap test on local days: a report covering days 1–10 is kept for a range of days
        // 5–20, because it ends after the start and begins before the end.
        if (startDay && o.to.localDay() < *startDay)
            continue;
        if (endDay && o.from.localDay() > *endDay)
            continue;
        if (!anyCrew && !linksCrew(o))
            continue;
        // Counted once the report passes the filters, even if none of its lines contribute
        // afterwards.
        ++result.officialReportCount;

        for (const OfficialLine &l : o.lines) {
            const DailyReport *r = byId.value(l.dailyReportId);
            // A line whose daily report is missing is counted as unlinked before any crew or date
            // test, and adds nothing.
            if (!r) {
                ++result.unlinkedLineCount;
                continue;
            }
            // A report that passed the crew test may still hold lines of other crews; those lines
            // are skipped one by one.
            if (!anyCrew && r->crewCode != crew)
                continue;
            const QDate workDay = r->workDate.localDay();
            // Each line is also held to the range by its daily report's work day, not by the
            // official report's period.
            if ((startDay && workDay < *startDay) || (endDay && workDay > *endDay))
                continue;
            // Each daily report is kept once, in first-seen order, so its estimates are added once
            // however many lines point to it.
            if (!contributingIds.contains(r->id)) {
                contributingIds.insert(r->id);
                contributing.append(r);
            }
            // Hourly lines are filed under kPersonHoursUnit with people × hours, so 3 people for 8
            // h add 24. Other lines add their quantity under their own unit.
            Totals &t = l.isHourly() ? totalsFor(l.category, kPersonHoursUnit) : totalsFor(l.category, l.unit);
            t.official = t.official.value_or(0) + (l.isHourly() ? static_cast<double>(l.people) * l.hours : l.quantity);
        }
    }

    // Every estimate of a contributing report is added, so a report reached through one "Zanja"
    // line also adds its "Cruce" or "Incidencia" figures.
    for (const DailyReport *r : contributing) {
        for (const Estimate &e : estimates()) {
            const double q = e.quantity(*r);
            // A zero figure creates no key, so an unused category does not appear as a row of 0
            // against 0.
            if (q == 0)
                continue;
            Totals &t = totalsFor(e.category, e.unit);
            t.provisional = t.provisional.value_or(0) + q;
        }
    }

    result.dailyReportCount = static_cast<int>(contributing.size());
    result.rows.reserve(static_cast<qsizetype>(totals.size()));
    // The map is walked in key order, and that order fixes the order of the rows.
    for (const auto &[key, t] : totals)
        result.rows.append(OfficialComparisonRow{t.category, t.unit, t.provisional.value_or(0), t.official.value_or(0)});
    return result;
}

} // namespace zendrel
