#pragma once

#include "features/reports/domain/daily_productivity.h"
#include "features/office/domain/office_period.h"
#include "features/office/domain/office_report_totals.h"
#include "features/office/domain/office_work_type.h"
#include "features/reports/domain/daily_report.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zendrel {

// What the dashboard's filters are set to. "Todos" means no restriction in every text filter.
struct OfficeFilter {
    OfficePeriod period = OfficePeriod::week;
    std::optional<OfficeDateRange> customRange;
    QString search;
    QString light = QStringLiteral("Todos"); // or "Verde", "Amarillo", "Rojo", "Negro"
    QString crew = QStringLiteral("Todos");
    QString project = QStringLiteral("Todos");
    QString dp = QStringLiteral("Todos");
    OfficeWorkType workType = OfficeWorkType::all;
};

// One crew in the comparison of the filtered reports.
struct OfficeCrewComparisonRow {
    int position = 0; // 1 for the crew with the most productive metres
    QString crewCode;
    int reportCount = 0;
    int dayCount = 0; // distinct crew-and-date summaries of its reports
    double trenchMeters = 0;
    double crossingMeters = 0;
    double connectionMeters = 0;
    double personHours = 0;
    int greenDays = 0;
    int yellowDays = 0;
    int redDays = 0;
    int blackDays = 0;
    double productiveMeters = 0;

    bool operator==(const OfficeCrewComparisonRow &) const = default;
};

// The office views over one load of reports. Everything that does not depend on the filters
// (the daily traffic lights, each report's figures, the search texts) is worked out once here,
// so that re-filtering on every keystroke stays one cheap pass. Figures and lights follow the
// ProductivityRules of the moment of construction: build a new analysis when the reports or the
// rules change.
class OfficeReportAnalysis {
public:
    OfficeReportAnalysis() = default;
    explicit OfficeReportAnalysis(QList<DailyReport> reports);

    const QList<DailyReport> &reports() const { return m_reports; }

    // The day of a loaded report's crew and work date over all loaded sent reports; null for a
    // report that is not sent.
    const DailyProductivity *dayFor(qsizetype position) const;
    const DailyProductivity *dayFor(const DailyReport &report) const;

    // Positions in reports() of the reports that pass the filter, in load order.
    QList<qsizetype> filter(const OfficeFilter &filter, QDate today) const;
    QList<DailyReport> filtered(const OfficeFilter &filter, QDate today) const;

    OfficeReportTotals totals(const QList<qsizetype> &positions) const;
    QList<OfficeCrewComparisonRow> crewComparison(const QList<qsizetype> &positions) const;

    // The crew, project and DP option lists: every loaded report, any status.
    QStringList crewOptions() const;
    QStringList projectOptions() const;
    QStringList dpOptions() const;

    // Non-blank values once each in character-code order, after "Todos".
    static QStringList options(const QStringList &values);
    static const QStringList &lightOptions();
    static QStringList workTypeOptions();

private:
    struct Entry {
        OfficeReportFigures figures;
        QDate workDay;
        int day = -1; // in m_dayList
        int crew = 0; // in m_crewCodes, exact text
    };

    bool matchesSearch(qsizetype position, const QString &needle) const;

    QList<DailyReport> m_reports;
    QList<DailyProductivity> m_dayList;
    // Day keys to positions in m_dayList, and the search texts (lower-case project, DP, crew code
    // and report number, separated by U+0000), each made at its first use: many dashboards are
    // never searched.
    mutable std::optional<QHash<QString, int>> m_dayByKey;
    mutable std::vector<QString> m_search;
    std::vector<int> m_dayLight; // 0 green, 1 yellow, 2 red, 3 black, -1 other
    QStringList m_crewCodes;
    std::vector<Entry> m_entries;
};

} // namespace zendrel
