#pragma once

#include "features/reports/domain/daily_report.h"

#include <QList>

namespace zendrel {

// What one report adds to the totals and to the crew comparison.
struct OfficeReportFigures {
    std::int64_t workers = 0;
    int trenchCount = 0;
    int crossingCount = 0;
    int connectionsPerformed = 0;
    int asphaltCount = 0;
    int hourlyCount = 0;
    int incidentCount = 0;
    double productiveMeters = 0;
    double trenchMeters = 0;
    double crossingMeters = 0;
    double connectionMeters = 0;
    double breakingMeters = 0;
    double restoredMeters = 0;
    double asphaltMeters = 0;
    double overwidthMeters = 0;
    double hours = 0;
    double personHours = 0;

    static OfficeReportFigures of(const DailyReport &report);
};

// Totals of a list of reports as the dashboard shows them; an empty list gives zeros.
struct OfficeReportTotals {
    int reportCount = 0;
    int crewCount = 0; // distinct crew codes, exact text
    std::int64_t workers = 0;
    int trenchCount = 0;
    int crossingCount = 0;
    int connectionsPerformed = 0;
    int asphaltCount = 0;
    int hourlyCount = 0;
    int incidentCount = 0;
    double productiveMeters = 0;
    double trenchMeters = 0;
    double crossingMeters = 0;
    double connectionMeters = 0;
    double breakingMeters = 0;
    double restoredMeters = 0;
    double asphaltMeters = 0;
    double overwidthMeters = 0;
    double hours = 0; // hours of the hourly entries, not person-hours
    double personHours = 0;

    static OfficeReportTotals fromReports(const QList<DailyReport> &reports);
    static OfficeReportTotals fromReports(const QList<const DailyReport *> &reports);

    // Adds one report's figures; crewCount is left to the caller, who knows the crews.
    void add(const OfficeReportFigures &figures);

    bool operator==(const OfficeReportTotals &) const = default;
};

} // namespace zendrel
