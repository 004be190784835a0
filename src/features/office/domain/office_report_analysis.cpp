/*
 * Precomputes, for one list of daily reports, each report's figures, crew number, day summary,
 * traffic light and lower-case search text, so the dashboard's filter, totals and crew comparison
 * only read these tables. The constructor fills them. filter returns positions into the loaded
 * list, and totals and crewComparison then take those positions. Day summaries are reached through
 * indices into m_dayList and crews through indices into m_crewCodes. Each day's light is kept as a
 * small integer code, so the filter compares integers.
 */
#include "features/office/domain/office_report_analysis.h"

#include "features/reports/domain/productivity_rules.h"

#include <QSet>

#include <algorithm>

namespace zendrel {

namespace {

const QString kAll = QStringLiteral("Todos");
const QChar kSeparator(u'\0');

// Copies one string member of every report through a pointer to member, in list order and with
// duplicates, for options to sort and dedupe.
template<typename Field>
QStringList valuesOf(const QList<DailyReport> &reports, Field field)
{
    QStringList values;
    values.reserve(reports.size());
    for (const DailyReport &r : reports)
        values.append(r.*field);
    return values;
}

int lightCode(const QString &light)
{
    if (light == kLightGreen)
        return 0;
    if (light == kLightYellow)
        return 1;
    if (light == kLightRed)
        return 2;
    if (light == kLightBlack)
        return 3;
    return -1;
}

// Breaking and restoration are answered from the already computed metres; every other work type is
// passed to matches with the report itself.
bool matchesFigures(OfficeWorkType type, const DailyReport &r, const OfficeReportFigures &f)
{
    switch (type) {
    case OfficeWorkType::breaking: return f.breakingMeters > 0;
    case OfficeWorkType::restoration: return f.restoredMeters > 0;
    default: return matches(type, r);
    }
}

} // namespace

OfficeReportAnalysis::OfficeReportAnalysis(QList<DailyReport> reports)
    : m_reports(std::move(reports)), m_days(DailyProductivity::index(m_reports))
{
    // Maps each day summary's address to its position, so that entries can store a small int
    // instead of a pointer or key.
    QHash<const DailyProductivity *, int> dayNumber;
    dayNumber.reserve(m_days.size());
    m_dayList.reserve(static_cast<std::size_t>(m_days.size()));
    for (auto it = m_days.cbegin(); it != m_days.cend(); ++it) {
        dayNumber.insert(&it.value(), static_cast<int>(m_dayList.size()));
        m_dayList.push_back(&it.value());
        m_dayLight.push_back(lightCode(it.value().light()));
    }

    QHash<QString, int> crewNumber;
    m_entries.resize(static_cast<std::size_t>(m_reports.size()));
    for (qsizetype i = 0; i < m_reports.size(); ++i) {
        const DailyReport &r = m_reports[i];
        Entry &e = m_entries[static_cast<std::size_t>(i)];
        e.figures = OfficeReportFigures::of(r);
        e.workDay = r.workDate.localDay();
        // Only sent reports are looked up, so an unsent report keeps day -1 and dayFor(position)
        // gives null for it.
        if (r.isSent()) {
            const auto it = m_days.constFind(DailyProductivity::keyFor(r.crewCode, e.workDay));
            if (it != m_days.cend())
                e.day = dayNumber.value(&it.value());
        }
        // Crews are numbered in order of first appearance by exact text, so "A1" and "a1" get two
        // numbers.
        auto crew = crewNumber.constFind(r.crewCode);
        if (crew == crewNumber.cend()) {
            crew = crewNumber.insert(r.crewCode, static_cast<int>(m_crewCodes.size()));
            m_crewCodes.append(r.crewCode);
        }
        e.crew = *crew;
        // Lowered once here, so each keystroke needs one contains per report; the reference is
        // derived from the id and the local work day.
        e.search = r.project + kSeparator + r.dp + kSeparator + r.crewCode + kSeparator + DailyReport::referenceFor(r.id, e.workDay);
        e.search = e.search.toLower();
    }
}

const DailyProductivity *OfficeReportAnalysis::dayFor(qsizetype position) const
{
    // Day -1 means the report is not sent or no summary was found for it.
    const int day = m_entries[static_cast<std::size_t>(position)].day;
    return day < 0 ? nullptr : m_dayList[static_cast<std::size_t>(day)];
}

const DailyProductivity *OfficeReportAnalysis::dayFor(const DailyReport &report) const
{
    const auto it = m_days.constFind(DailyProductivity::keyFor(report.crewCode, report.workDate));
    return it == m_days.cend() ? nullptr : &it.value();
}

bool OfficeReportAnalysis::matchesSearch(qsizetype position, const QString &needle) const
{
    // A needle without the separator cannot match across two fields, so one search of the
    // joined text answers for all four.
    if (!needle.contains(kSeparator))
        return m_entries[static_cast<std::size_t>(position)].search.contains(needle);
    const DailyReport &r = m_reports[position];
    return r.project.toLower().contains(needle) || r.dp.toLower().contains(needle)
        || r.crewCode.toLower().contains(needle) || r.reference().toLower().contains(needle);
}

QList<qsizetype> OfficeReportAnalysis::filter(const OfficeFilter &f, QDate today) const
{
    const OfficePeriodBounds bounds = OfficePeriodBounds::of(f.period, today, f.customRange);
    const bool anyLight = f.light == kAll;
    // An unknown light text gives -1, which makes every report fail the light check below.
    const int wantedLight = lightCode(f.light);
    const bool anyCrew = f.crew == kAll;
    const bool anyProject = f.project == kAll;
    const bool anyDp = f.dp == kAll;
    // Trimmed and lowered once to match the lower-case search texts; blank input turns the search
    // off.
    const QString search = f.search.trimmed().toLower();

    QList<qsizetype> out;
    for (qsizetype i = 0; i < m_reports.size(); ++i) {
        const DailyReport &r = m_reports[i];
        const Entry &e = m_entries[static_cast<std::size_t>(i)];
        if (!r.isSent())
            continue;
        // The local calendar day is compared; with no last day, every later date passes.
        if (e.workDay < bounds.first)
            continue;
        if (bounds.last && e.workDay > *bounds.last)
            continue;
        // The light belongs to the day over all loaded reports, whatever the other filters.
        if (!anyLight && (e.day < 0 || wantedLight < 0 || m_dayLight[static_cast<std::size_t>(e.day)] != wantedLight))
            continue;
        if (!anyCrew && r.crewCode != f.crew)
            continue;
        if (!anyProject && r.project != f.project)
            continue;
        if (!anyDp && r.dp != f.dp)
            continue;
        if (!matchesFigures(f.workType, r, e.figures))
            continue;
        if (!search.isEmpty() && !matchesSearch(i, search))
            continue;
        out.append(i);
    }
    return out;
}

QList<DailyReport> OfficeReportAnalysis::filtered(const OfficeFilter &f, QDate today) const
{
    QList<DailyReport> out;
    // Copies the passing reports in load order.
    for (qsizetype i : filter(f, today))
        out.append(m_reports[i]);
    return out;
}

OfficeReportTotals OfficeReportAnalysis::totals(const QList<qsizetype> &positions) const
{
    OfficeReportTotals t;
    // One flag per crew number, so crewCount counts distinct exact crew codes among the given
    // positions only.
    std::vector<char> crewSeen(static_cast<std::size_t>(m_crewCodes.size()), 0);
    for (qsizetype i : positions) {
        const Entry &e = m_entries[static_cast<std::size_t>(i)];
        t.add(e.figures);
        if (!crewSeen[static_cast<std::size_t>(e.crew)]) {
            crewSeen[static_cast<std::size_t>(e.crew)] = 1;
            ++t.crewCount;
        }
    }
    return t;
}

QList<OfficeCrewComparisonRow> OfficeReportAnalysis::crewComparison(const QList<qsizetype> &positions) const
{
    std::vector<OfficeCrewComparisonRow> groups;
    std::vector<int> groupOfCrew(static_cast<std::size_t>(m_crewCodes.size()), -1);
    // A day normally belongs to one crew code; spellings that differ only in case or blanks
    // share a day, and only then is the pair set needed.
    std::vector<int> dayOwner(m_dayList.size(), -1);
    QSet<quint64> sharedDaysSeen;
    for (qsizetype i : positions) {
        const Entry &e = m_entries[static_cast<std::size_t>(i)];
        int &g = groupOfCrew[static_cast<std::size_t>(e.crew)];
        if (g < 0) {
            g = static_cast<int>(groups.size());
            groups.push_back({});
            groups.back().crewCode = m_crewCodes[e.crew];
        }
        OfficeCrewComparisonRow &row = groups[static_cast<std::size_t>(g)];
        ++row.reportCount;
        row.trenchMeters += e.figures.trenchMeters;
        row.crossingMeters += e.figures.crossingMeters;
        row.connectionMeters += e.figures.connectionMeters;
        row.personHours += e.figures.personHours;
        row.productiveMeters += e.figures.productiveMeters;
        // A report without a day summary still adds to the sums but counts no day and no light.
        if (e.day < 0)
            continue;
        // The first group to reach a day owns it, and any other group counts that day once through
        // the pair set. E.g. if groups 0 and 1 both reach day 5, group 0 counts it as owner and
        // group 1 counts it under key (5 << 32) | 1.
        int &owner = dayOwner[static_cast<std::size_t>(e.day)];
        bool first = false;
        if (owner < 0) {
            owner = g;
            first = true;
        } else if (owner != g) {
            const quint64 pair = (static_cast<quint64>(static_cast<quint32>(e.day)) << 32) | static_cast<quint32>(g);
            if (!sharedDaysSeen.contains(pair)) {
                sharedDaysSeen.insert(pair);
                first = true;
            }
        }
        if (!first)
            continue;
        ++row.dayCount;
        // Each counted day adds to one light tally, or to none when its code is -1.
        switch (m_dayLight[static_cast<std::size_t>(e.day)]) {
        case 0: ++row.greenDays; break;
        case 1: ++row.yellowDays; break;
        case 2: ++row.redDays; break;
        case 3: ++row.blackDays; break;
        default: break;
        }
    }
    // Stable, so crews with equal metres keep the order in which they first appear.
    std::stable_sort(groups.begin(), groups.end(), [](const OfficeCrewComparisonRow &a, const OfficeCrewComparisonRow &b) {
        return a.productiveMeters > b.productiveMeters;
    });
    QList<OfficeCrewComparisonRow> rows;
    rows.reserve(static_cast<qsizetype>(groups.size()));
    int position = 0;
    for (OfficeCrewComparisonRow &row : groups) {
        // Numbered after the sort, so positions follow descending productive metres.
        row.position = ++position;
        rows.append(row);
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
    // std::unique removes only adjacent duplicates, which the sort has placed together.
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    kept.prepend(kAll);
    return kept;
}

QStringList OfficeReportAnalysis::crewOptions() const { return options(valuesOf(m_reports, &DailyReport::crewCode)); }
QStringList OfficeReportAnalysis::projectOptions() const { return options(valuesOf(m_reports, &DailyReport::project)); }
QStringList OfficeReportAnalysis::dpOptions() const { return options(valuesOf(m_reports, &DailyReport::dp)); }

const QStringList &OfficeReportAnalysis::lightOptions()
{
    // Built once on the first call and shared by every caller.
    static const QStringList values{kAll, kLightGreen, kLightYellow, kLightRed, kLightBlack};
    return values;
}

QStringList OfficeReportAnalysis::workTypeOptions()
{
    QStringList values;
    // Labels follow the order of kOfficeWorkTypes.
    for (OfficeWorkType t : kOfficeWorkTypes)
        values.append(label(t));
    return values;
}

} // namespace zendrel
