/*
 * Builds per-crew, per-day productivity summaries from sent daily reports. group drops unsent
 * reports and buckets the rest by the key from keyFor, keeping the order in which keys first
 * appear. It turns each bucket into a summary with fromReports and orders the summaries by date.
 * index keys those same summaries by key(). fromReports totals productive meters over normal-day
 * reports only, and colours the day with the thresholds saved on the normal report sent last,
 * falling back to the current ProductivityRules.
 */
#include "core/productivity/daily_productivity.h"

#include "common/errors.h"
#include "core/productivity/productivity_rules.h"

#include <algorithm>
#include <vector>

namespace zendrel {

namespace {

// Orders reports by when they were sent, using updatedAt for a report without sentAt.
DateTime sentOrder(const DailyReport &r) { return r.sentAt ? *r.sentAt : r.updatedAt; }

} // namespace

// The key is the trimmed, upper-cased crew code, a '|' and the date as zero-padded year-month-day.
// So " ab1 " becomes "AB1|" plus ten date characters, which is why 11 characters are reserved.
QString DailyProductivity::keyFor(const QString &crewCode, QDate date)
{
    QString key = crewCode.trimmed().toUpper();
    key.reserve(key.size() + 11);
    key += QLatin1Char('|');
    key += QStringLiteral("%1-%2-%3")
               .arg(date.year(), 4, 10, QLatin1Char('0'))
               .arg(date.month(), 2, 10, QLatin1Char('0'))
               .arg(date.day(), 2, 10, QLatin1Char('0'));
    return key;
}

DailyProductivity DailyProductivity::fromReports(const QList<DailyReport> &reports)
{
    // An empty list has no crew or date to read, so it is refused.
    if (reports.isEmpty())
        throw InvalidArgument(QStringLiteral("El resumen diario necesita al menos un parte enviado."));

    DailyProductivity day;
    // Crew and date come from the first report; group only passes reports that share one key.
    day.m_crewCode = reports.first().crewCode;
    day.m_date = reports.first().workDate.date();
    day.m_reports = reports;

    // Thresholds come from the normal report sent last: the day is judged by the rules the crew
    // saw when it closed the day.
    const DailyReport *lastSent = nullptr;
    for (const DailyReport &r : reports) {
        if (!r.isNormalDay())
            continue;
        ++day.m_normalReportCount;
        day.m_totalMeters += r.productiveMeters();
        if (!lastSent || sentOrder(r) > sentOrder(*lastSent))
            lastSent = &r;
    }
    // Only a fallback so the pointer is never null; with no normal report the thresholds are not
    // read.
    if (!lastSent)
        lastSent = &reports.first();
    // Zero rather than a division by zero when the day has no normal report.
    day.m_averageMeters = day.m_normalReportCount > 0 ? day.m_totalMeters / day.m_normalReportCount : 0;

    if (day.m_normalReportCount == 0) {
        day.m_light = kLightBlack;
    } else {
        const double red = lastSent->submittedRedBelow.value_or(ProductivityRules::redBelow());
        const double green = lastSent->submittedGreenFrom.value_or(ProductivityRules::greenFrom());
        // The light is judged on the day's total meters, not the average.
        day.m_light = ProductivityRules::lightFor(day.m_totalMeters, red, green);
    }
    return day;
}

QList<DailyProductivity> DailyProductivity::group(const QList<DailyReport> &reports)
{
    QHash<QString, qsizetype> groupOf;
    std::vector<QList<DailyReport>> groups;
    for (const DailyReport &r : reports) {
        if (!r.isSent())
            continue;
        const QString key = keyFor(r.crewCode, r.workDate);
        auto it = groupOf.constFind(key);
        // A new key gets the next bucket index, so buckets keep the order of first appearance.
        if (it == groupOf.cend()) {
            it = groupOf.insert(key, static_cast<qsizetype>(groups.size()));
            groups.emplace_back();
        }
        groups[static_cast<std::size_t>(*it)].append(r);
    }
    QList<DailyProductivity> days;
    days.reserve(static_cast<qsizetype>(groups.size()));
    for (const QList<DailyReport> &g : groups)
        days.append(fromReports(g));
    // Stable, so days on the same date stay in first-appearance order.
    std::stable_sort(days.begin(), days.end(),
                     [](const DailyProductivity &a, const DailyProductivity &b) { return a.m_date < b.m_date; });
    return days;
}

QHash<QString, DailyProductivity> DailyProductivity::index(const QList<DailyReport> &reports)
{
    QHash<QString, DailyProductivity> byKey;
    const QList<DailyProductivity> days = group(reports);
    byKey.reserve(days.size());
    for (const DailyProductivity &d : days)
        byKey.insert(d.key(), d);
    return byKey;
}

} // namespace zendrel
