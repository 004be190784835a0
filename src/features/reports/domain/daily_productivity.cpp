#include "features/reports/domain/daily_productivity.h"

#include "common/errors.h"
#include "features/reports/domain/productivity_rules.h"

#include <algorithm>
#include <vector>

namespace zendrel {

namespace {

DateTime sentOrder(const DailyReport &r) { return r.sentAt ? *r.sentAt : r.updatedAt; }

// Whether b was sent after a. Reports sent at the same moment fall back on the store's own order
// (work date, then last change) and finally on the id, so the day's thresholds never depend on
// the order in which the reports happen to be listed.
bool sentAfter(const DailyReport &a, const DailyReport &b)
{
    if (const auto c = sentOrder(b) <=> sentOrder(a); c != 0)
        return c > 0;
    if (const auto c = b.workDate <=> a.workDate; c != 0)
        return c > 0;
    if (const auto c = b.updatedAt <=> a.updatedAt; c != 0)
        return c > 0;
    return b.id > a.id;
}

} // namespace

QString DailyProductivity::keyFor(const QString &crewCode, QDate date)
{
    // Built by hand: this runs for every report of every load.
    QString key = crewCode.trimmed().toUpper();
    key.reserve(key.size() + 11);
    key += QLatin1Char('|');
    const int year = date.year();
    if (year < 0 || year > 9999) {
        key += QString::number(year).rightJustified(4, QLatin1Char('0'));
    } else {
        key += QLatin1Char('0' + year / 1000);
        key += QLatin1Char('0' + year / 100 % 10);
        key += QLatin1Char('0' + year / 10 % 10);
        key += QLatin1Char('0' + year % 10);
    }
    key += QLatin1Char('-');
    key += QLatin1Char('0' + date.month() / 10);
    key += QLatin1Char('0' + date.month() % 10);
    key += QLatin1Char('-');
    key += QLatin1Char('0' + date.day() / 10);
    key += QLatin1Char('0' + date.day() % 10);
    return key;
}

DailyProductivity DailyProductivity::fromReports(const QList<DailyReport> &reports)
{
    if (reports.isEmpty())
        throw InvalidArgument(QStringLiteral("El resumen diario necesita al menos un parte enviado."));
    return summarise(reports, reports.first().workDate.localDay());
}

DailyProductivity DailyProductivity::summarise(const QList<DailyReport> &reports, QDate date)
{
    DailyProductivity day;
    day.m_crewCode = reports.first().crewCode;
    day.m_date = date;
    day.m_reports = reports;

    // Thresholds come from the normal report sent last: the day is judged by the rules the crew
    // saw when it closed the day.
    const DailyReport *lastSent = nullptr;
    for (const DailyReport &r : reports) {
        if (!r.isNormalDay())
            continue;
        ++day.m_normalReportCount;
        day.m_totalMeters += r.productiveMeters();
        if (!lastSent || sentAfter(*lastSent, r))
            lastSent = &r;
    }
    if (!lastSent)
        lastSent = &reports.first();
    day.m_averageMeters = day.m_normalReportCount > 0 ? day.m_totalMeters / day.m_normalReportCount : 0;

    if (day.m_normalReportCount == 0) {
        day.m_light = kLightBlack;
    } else {
        const double red = lastSent->submittedRedBelow.value_or(ProductivityRules::redBelow());
        const double green = lastSent->submittedGreenFrom.value_or(ProductivityRules::greenFrom());
        day.m_light = ProductivityRules::lightFor(day.m_totalMeters, red, green);
    }
    return day;
}

QList<DailyProductivity> DailyProductivity::group(const QList<DailyReport> &reports)
{
    QHash<QString, qsizetype> groupOf;
    std::vector<QList<DailyReport>> groups;
    std::vector<QDate> firstDates; // the calendar day of each group's first report
    for (const DailyReport &r : reports) {
        if (!r.isSent())
            continue;
        const QDate date = r.workDate.localDay();
        const QString key = keyFor(r.crewCode, date);
        auto it = groupOf.constFind(key);
        if (it == groupOf.cend()) {
            it = groupOf.insert(key, static_cast<qsizetype>(groups.size()));
            groups.emplace_back();
            firstDates.push_back(date);
        }
        groups[static_cast<std::size_t>(*it)].append(r);
    }
    QList<DailyProductivity> days;
    days.reserve(static_cast<qsizetype>(groups.size()));
    for (std::size_t i = 0; i < groups.size(); ++i)
        days.append(summarise(groups[i], firstDates[i]));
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
