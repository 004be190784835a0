#include "features/reports/domain/daily_productivity.h"

#include "common/errors.h"
#include "features/reports/domain/productivity_rules.h"

#include <algorithm>
#include <numeric>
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

// The crew part of a day key: spelling variants of one code share their days.
QString crewKey(const QString &crewCode) { return crewCode.trimmed().toUpper(); }

} // namespace

QString DailyProductivity::keyFor(const QString &crewCode, QDate date)
{
    // Built by hand: this runs for every report of every load.
    QString key = crewKey(crewCode);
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
    QList<qsizetype> all(reports.size());
    std::iota(all.begin(), all.end(), qsizetype(0));
    return summarise(reports, std::move(all), reports.first().workDate.localDay());
}

QList<DailyReport> DailyProductivity::reports() const
{
    QList<DailyReport> out;
    out.reserve(m_positions.size());
    for (qsizetype i : m_positions)
        out.append(m_source[i]);
    return out;
}

DailyProductivity DailyProductivity::summarise(const QList<DailyReport> &source, QList<qsizetype> positions, QDate date)
{
    DailyProductivity day;
    day.m_crewCode = source[positions.first()].crewCode;
    day.m_date = date;
    day.m_source = source;
    day.m_positions = std::move(positions);

    // Thresholds come from the normal report sent last: the day is judged by the rules the crew
    // saw when it closed the day.
    const DailyReport *lastSent = nullptr;
    for (qsizetype i : day.m_positions) {
        const DailyReport &r = source[i];
        if (!r.isNormalDay())
            continue;
        ++day.m_normalReportCount;
        day.m_totalMeters += r.productiveMeters();
        if (!lastSent || sentAfter(*lastSent, r))
            lastSent = &r;
    }
    if (!lastSent)
        lastSent = &source[day.m_positions.first()];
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
    return groupWithPositions(reports).days;
}

DailyProductivity::Grouping DailyProductivity::groupWithPositions(const QList<DailyReport> &reports)
{
    // Days are told apart by numbers, not by their text keys: a number for each crew code as
    // keyFor() spells it (found once per spelling met), and the Julian day.
    QHash<QString, int> crewOfSpelling;
    QHash<QString, int> crewOfKey;
    QHash<std::pair<int, qint64>, int> groupOf;
    std::vector<QList<qsizetype>> groups;
    std::vector<QDate> firstDates; // the calendar day of each group's first report
    Grouping out;
    out.dayOfReport.assign(static_cast<std::size_t>(reports.size()), -1);
    LocalDays localDays;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const DailyReport &r = reports.at(i);
        if (!r.isSent())
            continue;
        auto crew = crewOfSpelling.constFind(r.crewCode);
        if (crew == crewOfSpelling.cend()) {
            const QString key = crewKey(r.crewCode);
            const int number = crewOfKey.value(key, static_cast<int>(crewOfKey.size()));
            crewOfKey.insert(key, number);
            crew = crewOfSpelling.insert(r.crewCode, number);
        }
        const QDate date = localDays.of(r.workDate);
        auto it = groupOf.constFind({*crew, date.toJulianDay()});
        if (it == groupOf.cend()) {
            it = groupOf.insert({*crew, date.toJulianDay()}, static_cast<int>(groups.size()));
            groups.emplace_back();
            firstDates.push_back(date);
        }
        groups[static_cast<std::size_t>(*it)].append(i);
        out.dayOfReport[static_cast<std::size_t>(i)] = *it;
    }
    // Earliest day first; days of one date keep the order in which they first appear.
    std::vector<int> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return firstDates[static_cast<std::size_t>(a)] < firstDates[static_cast<std::size_t>(b)];
    });
    std::vector<int> placeOf(groups.size());
    out.days.reserve(static_cast<qsizetype>(groups.size()));
    for (int g : order) {
        placeOf[static_cast<std::size_t>(g)] = static_cast<int>(out.days.size());
        out.days.append(summarise(reports, std::move(groups[static_cast<std::size_t>(g)]), firstDates[static_cast<std::size_t>(g)]));
    }
    for (int &day : out.dayOfReport) {
        if (day >= 0)
            day = placeOf[static_cast<std::size_t>(day)];
    }
    return out;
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
