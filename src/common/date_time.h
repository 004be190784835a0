#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <compare>
#include <cstdint>
#include <optional>

namespace zendrel {

// An instant with microsecond precision that remembers whether it is meant as UTC or as local
// time. Written as ISO 8601 the way the report JSON wants it: milliseconds always, microsecond
// digits only when non-zero, "Z" for UTC and no zone for local.
class DateTime {
public:
    DateTime() = default;

    static DateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc);
    static DateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
    static DateTime fromLocalDate(QDate date) { return local(date.year(), date.month(), date.day()); }

    // The current time; both go through Clock so tests can fix it.
    static DateTime nowLocal();
    static DateTime nowUtc();

    // Dates, date-times to the hour, minute or second, fractions of seconds of up to 6 digits (more
    // are cut), "Z" and ±hh:mm offsets.
    // An explicit zone gives a UTC value; none gives a local one.
    static std::optional<DateTime> tryParse(const QString &text);
    // Like tryParse, but throws FormatError naming the text.
    static DateTime parse(const QString &text);

    QString toIso8601() const;

    bool isUtc() const { return m_utc; }
    DateTime toUtc() const { return {m_micros, true}; }
    DateTime toLocal() const { return {m_micros, false}; }

    std::int64_t microsecondsSinceEpoch() const { return m_micros; }
    std::int64_t millisecondsSinceEpoch() const;

    // Calendar fields in this value's own zone.
    QDate date() const;
    QTime time() const; // millisecond precision
    int microsecond() const;
    int year() const { return date().year(); }
    int month() const { return date().month(); }
    int day() const { return date().day(); }
    // The local calendar day of this instant, whatever its zone: the day a report's work date
    // falls on everywhere (day key, reference, filters, comparisons).
    QDate localDay() const { return toLocal().date(); }

    DateTime addDays(int days) const;
    DateTime addMicroseconds(std::int64_t micros) const { return {m_micros + micros, m_utc}; }

    // Instants compare by time only, as in the report's ordering rules.
    friend bool operator==(const DateTime &a, const DateTime &b) { return a.m_micros == b.m_micros; }
    friend std::strong_ordering operator<=>(const DateTime &a, const DateTime &b) { return a.m_micros <=> b.m_micros; }

    // Same instant and same zone flag.
    bool identical(const DateTime &other) const { return m_micros == other.m_micros && m_utc == other.m_utc; }

private:
    DateTime(std::int64_t micros, bool utc) : m_micros(micros), m_utc(utc) {}
    std::int64_t m_micros = 0;
    bool m_utc = false;
};

} // namespace zendrel
