/*
 * Implements DateTime as signed microseconds since the epoch plus a UTC flag, using QDateTime only
 * to map that count to and from wall-clock fields in UTC or the system zone. Parsing reads ISO
 * 8601 by hand with fixed-width digit fields, and formatting always writes milliseconds. The
 * injectable clock source also lives here under a mutex, with the system clock as fallback.
 */
#include "common/date_time.h"

#include "common/clock.h"
#include "common/errors.h"

#include <QDateTime>
#include <QTimeZone>

#include <mutex>

namespace zendrel {

namespace {

// Rounds toward negative infinity, unlike C++ division, which truncates toward zero:
// floorDiv(-1500, 1000) starts at -1, and because the remainder is non-zero and the signs differ
// it gives -2.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Looking the system zone up reads the zone files each time; one lookup per thread is enough.
const QTimeZone &systemZone()
{
    // Read once per thread, so a thread that has already looked the zone up does not see a later
    // change of the system zone.
    thread_local const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

// QTime gets whole seconds only; the sub-second part, already in microseconds, is added after the
// conversion. For example, 00:00:01 UTC on the epoch day with micro 250 gives 1000 × 1000 + 250 =
// 1000250.
std::int64_t wallToMicros(QDate date, int hour, int minute, int second, int micro, bool utc)
{
    const QDateTime dt(date, QTime(hour, minute, second), utc ? QTimeZone::utc() : systemZone());
    return dt.toMSecsSinceEpoch() * 1000 + micro;
}

// Floor division maps -1 µs to millisecond -1, not 0, so instants before the epoch fall in the
// earlier millisecond.
QDateTime toQt(std::int64_t micros, bool utc)
{
    const std::int64_t ms = floorDiv(micros, 1000);
    return QDateTime::fromMSecsSinceEpoch(ms, utc ? QTimeZone::utc() : systemZone());
}

// Reads exactly n digits at pos; advances pos.
bool digits(const QString &s, qsizetype &pos, int n, int &out)
{
    // On failure pos and out are left unchanged; only ASCII digits count.
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s.at(pos + i);
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    out = v;
    pos += n;
    return true;
}

// An empty function means Clock::nowUtc reads the system clock.
std::mutex clockMutex;
std::function<DateTime()> clockSource;

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc)
{
    return {micros, utc};
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond)
{
    // Milliseconds and microseconds merge into one count: 12 ms and 345 µs give 12345.
    return {wallToMicros(QDate(year, month, day), hour, minute, second, millisecond * 1000 + microsecond, false),
            false};
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond)
{
    return {wallToMicros(QDate(year, month, day), hour, minute, second, millisecond * 1000 + microsecond, true),
            true};
}

DateTime DateTime::nowLocal() { return Clock::nowLocal(); }
DateTime DateTime::nowUtc() { return Clock::nowUtc(); }

std::optional<DateTime> DateTime::tryParse(const QString &input)
{
    const QString s = input.trimmed();
    qsizetype pos = 0;
    int year = 0, month = 0, day = 0;
    bool negativeYear = false;
    if (pos < s.size() && (s.at(pos) == u'+' || s.at(pos) == u'-')) {
        negativeYear = s.at(pos) == u'-';
        ++pos;
        if (!digits(s, pos, 6, year))
            return std::nullopt;
    } else if (!digits(s, pos, 4, year)) {
        return std::nullopt;
    }
    if (negativeYear)
        year = -year;
    // Beyond this range the instant no longer fits in microseconds since the epoch.
    if (year > 275000 || year < -271000)
        return std::nullopt;
    // A dash after the year selects the extended form, and the month must then be followed by a
    // dash too (2024-05-06); without it the basic form 20240506 is read, and a mix such as
    // 2024-0506 fails.
    const bool dashed = pos < s.size() && s.at(pos) == u'-';
    if (dashed)
        ++pos;
    if (!digits(s, pos, 2, month))
        return std::nullopt;
    if (dashed) {
        if (pos >= s.size() || s.at(pos) != u'-')
            return std::nullopt;
        ++pos;
    }
    if (!digits(s, pos, 2, day))
        return std::nullopt;
    // QDate rejects impossible days, so 2023-02-29 gives nullopt.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, micro = 0;
    bool hasZone = false;
    int offsetMinutes = 0;
    if (pos < s.size()) {
        // A date alone means midnight; a time must follow T, t or a single space.
        if (s.at(pos) != u'T' && s.at(pos) != u't' && s.at(pos) != u' ')
            return std::nullopt;
        ++pos;
        if (!digits(s, pos, 2, hour))
            return std::nullopt;
        // The hour alone is a valid reduced precision ("T10", "T10Z", "T10+02:00"); minutes and
        // seconds then count as 0. A fraction still needs the seconds.
        const bool hourOnly = pos == s.size() || s.at(pos) == u'Z' || s.at(pos) == u'z' || s.at(pos) == u'+'
            || s.at(pos) == u'-';
        const bool colon = !hourOnly && s.at(pos) == u':';
        if (colon)
            ++pos;
        if (!hourOnly && !digits(s, pos, 2, minute))
            return std::nullopt;
        // Seconds follow the minutes' style: after a colon in the extended form, as bare digits in
        // the basic one.
        if (!hourOnly && pos < s.size() && (colon ? s.at(pos) == u':' : s.at(pos).isDigit())) {
            if (colon)
                ++pos;
            if (!digits(s, pos, 2, second))
                return std::nullopt;
            if (pos < s.size() && (s.at(pos) == u'.' || s.at(pos) == u',')) {
                ++pos;
                int n = 0;
                int value = 0;
                // Digits past the sixth are read but dropped, so ".1234567" gives 123456 µs, cut
                // and not rounded.
                while (pos < s.size() && s.at(pos).isDigit()) {
                    if (n < 6)
                        value = value * 10 + (s.at(pos).unicode() - u'0');
                    ++n;
                    ++pos;
                }
                if (n == 0)
                    return std::nullopt;
                // Short fractions scale up: ".5" has n = 1 and becomes 500000 µs.
                for (int i = n; i < 6; ++i)
                    value *= 10;
                micro = value;
            }
        }
        // The ranges are checked only after reading, so 23:59:60 is refused.
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        if (pos < s.size()) {
            const QChar z = s.at(pos);
            if (z == u'Z' || z == u'z') {
                hasZone = true;
                ++pos;
            } else if (z == u'+' || z == u'-') {
                ++pos;
                int oh = 0, om = 0;
                if (!digits(s, pos, 2, oh))
                    return std::nullopt;
                // The colon of the offset is optional and its minutes may be left out: "+02" means
                // two hours.
                if (pos < s.size() && s.at(pos) == u':')
                    ++pos;
                if (pos < s.size() && !digits(s, pos, 2, om))
                    return std::nullopt;
                if (oh > 23 || om > 59)
                    return std::nullopt;
                hasZone = true;
                // The offset is later subtracted from the wall time read as UTC: 10:00+02:00
                // becomes 08:00Z.
                offsetMinutes = (oh * 60 + om) * (z == u'-' ? -1 : 1);
            }
        }
        if (pos != s.size())
            return std::nullopt;
    }

    // Any explicit zone, +00:00 included, gives a UTC value; the offset itself is not kept.
    if (hasZone) {
        const std::int64_t micros = wallToMicros(date, hour, minute, second, micro, true)
            - static_cast<std::int64_t>(offsetMinutes) * 60 * 1000000;
        return DateTime(micros, true);
    }
    return DateTime(wallToMicros(date, hour, minute, second, micro, false), false);
}

DateTime DateTime::parse(const QString &text)
{
    if (auto v = tryParse(text))
        return *v;
    throw FormatError(QStringLiteral("Fecha no válida: %1").arg(text));
}

std::int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(m_micros, 1000); }

QDate DateTime::date() const { return toQt(m_micros, m_utc).date(); }
QTime DateTime::time() const { return toQt(m_micros, m_utc).time(); }
// Always 0 to 999, even before the epoch: -1 µs gives -1 - (-1 × 1000) = 999.
int DateTime::microsecond() const { return static_cast<int>(m_micros - floorDiv(m_micros, 1000) * 1000); }

DateTime DateTime::addDays(int days) const
{
    // Calendar days in the value's own zone, so a local day stays a day across DST changes.
    const QDateTime q = toQt(m_micros, m_utc).addDays(days);
    // The round trip through QDateTime keeps only milliseconds, so the sub-millisecond digits are
    // added back.
    return {q.toMSecsSinceEpoch() * 1000 + microsecond(), m_utc};
}

QString DateTime::toIso8601() const
{
    const QDateTime q = toQt(m_micros, m_utc);
    const QDate d = q.date();
    const QTime t = q.time();
    QString out;
    const int y = d.year();
    // Years outside 0 to 9999 use a sign and six digits, the form tryParse reads back.
    if (y >= 0 && y <= 9999)
        out = QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
    else
        out = QStringLiteral("%1%2").arg(y < 0 ? QStringLiteral("-") : QStringLiteral("+")).arg(std::abs(y), 6, 10, QLatin1Char('0'));
    out += QStringLiteral("-%1-%2T%3:%4:%5.%6")
               .arg(d.month(), 2, 10, QLatin1Char('0'))
               .arg(d.day(), 2, 10, QLatin1Char('0'))
               .arg(t.hour(), 2, 10, QLatin1Char('0'))
               .arg(t.minute(), 2, 10, QLatin1Char('0'))
               .arg(t.second(), 2, 10, QLatin1Char('0'))
               .arg(t.msec(), 3, 10, QLatin1Char('0'));
    // The three digits follow the milliseconds directly: 12 ms and 345 µs print as .012345.
    if (const int us = microsecond(); us != 0)
        out += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
    if (m_utc)
        out += QLatin1Char('Z');
    return out;
}

DateTime Clock::nowUtc()
{
    {
        // The injected source runs while the lock is held, and its result is made UTC whatever its
        // flag.
        std::lock_guard lock(clockMutex);
        if (clockSource)
            return clockSource().toUtc();
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(now).count(), true);
}

void Clock::set(std::function<DateTime()> source)
{
    std::lock_guard lock(clockMutex);
    clockSource = std::move(source);
}

void Clock::reset() { set({}); }

} // namespace zendrel
