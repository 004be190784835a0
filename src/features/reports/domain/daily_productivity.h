#pragma once

#include "features/reports/domain/daily_report.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace zendrel {

// The summary of one crew's sent reports of one day; its light is decided by the sum of the
// day's productive metres, not by each report.
class DailyProductivity {
public:
    // An empty summary, for containers only.
    DailyProductivity() = default;

    // Throws InvalidArgument for an empty list.
    static DailyProductivity fromReports(const QList<DailyReport> &reports);
    // Sent reports only, one summary per crew and day, earliest day first.
    static QList<DailyProductivity> group(const QList<DailyReport> &reports);
    static QHash<QString, DailyProductivity> index(const QList<DailyReport> &reports);
    // "GRUPO-03|2026-03-04": the crew code trimmed and upper-cased, so spelling variants share a day.
    static QString keyFor(const QString &crewCode, QDate date);
    static QString keyFor(const QString &crewCode, const DateTime &workDate) { return keyFor(crewCode, workDate.localDay()); }

    const QString &crewCode() const { return m_crewCode; }
    QDate date() const { return m_date; }
    const QList<DailyReport> &reports() const { return m_reports; }
    int normalReportCount() const { return m_normalReportCount; }
    double totalMeters() const { return m_totalMeters; }
    double averageMeters() const { return m_averageMeters; }
    bool noWorkDay() const { return m_normalReportCount == 0; }
    const QString &light() const { return m_light; }
    QString key() const { return keyFor(m_crewCode, m_date); }

private:
    static DailyProductivity summarise(const QList<DailyReport> &reports, QDate date);

    QString m_crewCode;
    QDate m_date;
    QList<DailyReport> m_reports;
    int m_normalReportCount = 0;
    double m_totalMeters = 0;
    double m_averageMeters = 0;
    QString m_light;
};

} // namespace zendrel
