#include "features/office/domain/office_report_analysis.h"

#include "core/productivity/productivity_rules.h"

#include <QSet>

#include <algorithm>

namespace zendrel {

namespace {

const QString kAll = QStringLiteral("Todos");

template<typename Field>
QStringList valuesOf(const QList<DailyReport> &reports, Field field)
{
    QStringList values;
    values.reserve(reports.size());
    for (const DailyReport &r : reports)
        values.append(r.*field);
    return values;
}

} // namespace

OfficeReportAnalysis::OfficeReportAnalysis(QList<DailyReport> reports)
    : m_reports(std::move(reports)), m_days(DailyProductivity::index(m_reports))
{
    m_entries.resize(static_cast<std::size_t>(m_reports.size()));
    for (qsizetype i = 0; i < m_reports.size(); ++i) {
        const DailyReport &r = m_reports[i];
        Entry &e = m_entries[static_cast<std::size_t>(i)];
        e.workDay = r.workDate.date();
        if (r.isSent()) {
            const auto it = m_days.constFind(DailyProductivity::keyFor(r.crewCode, e.workDay));
            if (it != m_days.cend())
                e.day = &it.value();
        }
        e.project = r.project.toLower();
        e.dp = r.dp.toLower();
        e.crew = r.crewCode.toLower();
        e.reference = r.reference().toLower();
    }
}

const DailyProductivity *OfficeReportAnalysis::dayFor(const DailyReport &report) const
{
    const auto it = m_days.constFind(DailyProductivity::keyFor(report.crewCode, report.workDate));
    return it == m_days.cend() ? nullptr : &it.value();
}

QList<qsizetype> OfficeReportAnalysis::filter(const OfficeFilter &f, QDate today) const
{
    const OfficePeriodBounds bounds = OfficePeriodBounds::of(f.period, today, f.customRange);
    const bool anyLight = f.light == kAll;
    const bool anyCrew = f.crew == kAll;
    const bool anyProject = f.project == kAll;
    const bool anyDp = f.dp == kAll;
    const QString search = f.search.trimmed().toLower();

    QList<qsizetype> out;
    for (qsizetype i = 0; i < m_reports.size(); ++i) {
        const DailyReport &r = m_reports[i];
        const Entry &e = m_entries[static_cast<std::size_t>(i)];
        if (!r.isSent())
            continue;
        if (e.workDay < bounds.first)
            continue;
        if (bounds.last && e.workDay > *bounds.last)
            continue;
        // The light belongs to the day over all loaded reports, whatever the other filters.
        if (!anyLight && (!e.day || e.day->light() != f.light))
            continue;
        if (!anyCrew && r.crewCode != f.crew)
            continue;
        if (!anyProject && r.project != f.project)
            continue;
        if (!anyDp && r.dp != f.dp)
            continue;
        if (!matches(f.workType, r))
            continue;
        if (!search.isEmpty() && !e.project.contains(search) && !e.dp.contains(search) && !e.crew.contains(search)
            && !e.reference.contains(search))
            continue;
        out.append(i);
    }
    return out;
}

QList<DailyReport> OfficeReportAnalysis::filtered(const OfficeFilter &f, QDate today) const
{
    QList<DailyReport> out;
    for (qsizetype i : filter(f, today))
        out.append(m_reports[i]);
    return out;
}

OfficeReportTotals OfficeReportAnalysis::totals(const QList<qsizetype> &positions) const
{
    QList<const DailyReport *> reports;
    reports.reserve(positions.size());
    for (qsizetype i : positions)
        reports.append(&m_reports[i]);
    return OfficeReportTotals::fromReports(reports);
}

QList<OfficeCrewComparisonRow> OfficeReportAnalysis::crewComparison(const QList<qsizetype> &positions) const
{
    struct Group {
        OfficeCrewComparisonRow row;
        QSet<const DailyProductivity *> days;
    };
    std::vector<Group> groups;
    QHash<QString, std::size_t> groupOf;
    for (qsizetype i : positions) {
        const DailyReport &r = m_reports[i];
        auto it = groupOf.constFind(r.crewCode);
        if (it == groupOf.cend()) {
            it = groupOf.insert(r.crewCode, groups.size());
            groups.push_back(Group{});
            groups.back().row.crewCode = r.crewCode;
        }
        Group &g = groups[*it];
        ++g.row.reportCount;
        g.row.trenchMeters += r.trenchMeters();
        g.row.crossingMeters += r.crossingMeters();
        g.row.connectionMeters += r.connectionMeters();
        g.row.personHours += r.personHours();
        g.row.productiveMeters += r.productiveMeters();
        if (const DailyProductivity *day = m_entries[static_cast<std::size_t>(i)].day; day && !g.days.contains(day)) {
            g.days.insert(day);
            const QString &light = day->light();
            if (light == kLightGreen)
                ++g.row.greenDays;
            else if (light == kLightYellow)
                ++g.row.yellowDays;
            else if (light == kLightRed)
                ++g.row.redDays;
            else if (light == kLightBlack)
                ++g.row.blackDays;
        }
    }
    // Stable, so crews with equal metres keep the order in which they first appear.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return a.row.productiveMeters > b.row.productiveMeters; });

    QList<OfficeCrewComparisonRow> rows;
    rows.reserve(static_cast<qsizetype>(groups.size()));
    int position = 0;
    for (Group &g : groups) {
        g.row.position = ++position;
        g.row.dayCount = static_cast<int>(g.days.size());
        rows.append(g.row);
    }
    return rows;
}

QStringList OfficeReportAnalysis::options(const QStringList &values)
{
    QStringList kept;
    kept.reserve(values.size());
    for (const QString &v : values) {
        if (!v.trimmed().isEmpty())
            kept.append(v);
    }
    std::sort(kept.begin(), kept.end()); // QString's operator< compares character codes
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    kept.prepend(kAll);
    return kept;
}

QStringList OfficeReportAnalysis::crewOptions() const { return options(valuesOf(m_reports, &DailyReport::crewCode)); }
QStringList OfficeReportAnalysis::projectOptions() const { return options(valuesOf(m_reports, &DailyReport::project)); }
QStringList OfficeReportAnalysis::dpOptions() const { return options(valuesOf(m_reports, &DailyReport::dp)); }

const QStringList &OfficeReportAnalysis::lightOptions()
{
    static const QStringList values{kAll, kLightGreen, kLightYellow, kLightRed, kLightBlack};
    return values;
}

QStringList OfficeReportAnalysis::workTypeOptions()
{
    QStringList values;
    for (OfficeWorkType t : kOfficeWorkTypes)
        values.append(label(t));
    return values;
}

} // namespace zendrel
