/*
 * Pins down how `DateTime` writes and reads ISO 8601 text and how `ScopedClock` fixes the current
 * time. Written text always keeps milliseconds and adds microseconds only when they are non-zero.
 * UTC values end in Z and local ones have no suffix. Parsing accepts several shortened forms and
 * turns any offset into a UTC value. It rejects malformed or out-of-range text: `tryParse` returns
 * nothing, while `parse` throws `FormatError`.
 */
#include "common/clock.h"
#include "common/date_time.h"
#include "common/errors.h"

#include <gtest/gtest.h>

using zendrel::DateTime;

TEST(DateTimeWrite, LocalAndUtcWithMillisecondsAndMicroseconds)
{
    // The seventh argument is milliseconds and the eighth microseconds. 12 ms writes .012; 12 ms
    // plus 345 µs writes .012345; 0 ms plus 7 µs writes .000007.
    EXPECT_EQ(DateTime::local(2026, 3, 4, 7, 5, 9).toIso8601(), "2026-03-04T07:05:09.000");
    EXPECT_EQ(DateTime::utc(2026, 3, 4, 7, 5, 9, 12).toIso8601(), "2026-03-04T07:05:09.012Z");
    EXPECT_EQ(DateTime::utc(2026, 3, 4, 7, 5, 9, 12, 345).toIso8601(), "2026-03-04T07:05:09.012345Z");
    EXPECT_EQ(DateTime::local(2026, 3, 4, 7, 5, 9, 0, 7).toIso8601(), "2026-03-04T07:05:09.000007");
}

TEST(DateTimeParse, AcceptedForms)
{
    struct Case {
        const char *text;
        const char *written;
        bool utc;
    };
    // An offset moves the value to UTC: 07:00 at +02:00 becomes 05:00Z, and 00:30 at -01:30
    // becomes 02:00Z. A space may stand for the T, and digits past the sixth fractional place are
    // dropped (.1234567 gives .123456).
    const Case cases[] = {
        {"2026-03-04", "2026-03-04T00:00:00.000", false},
        {"2026-03-04T07", "2026-03-04T07:00:00.000", false},
        {"2026-03-04T07Z", "2026-03-04T07:00:00.000Z", true},
        {"2026-03-04T07+02:00", "2026-03-04T05:00:00.000Z", true},
        {"2026-03-04T07:05Z", "2026-03-04T07:05:00.000Z", true},
        {"2026-03-04T07:05", "2026-03-04T07:05:00.000", false},
        {"2026-03-04T07:05:09", "2026-03-04T07:05:09.000", false},
        {"2026-03-04 07:05:09.5", "2026-03-04T07:05:09.500", false},
        {"2026-03-04T07:05:09.123456", "2026-03-04T07:05:09.123456", false},
        {"2026-03-04T07:05:09.1234567", "2026-03-04T07:05:09.123456", false},
        {"2026-03-04T07:05:09.123Z", "2026-03-04T07:05:09.123Z", true},
        {"2026-03-04T07:05:09+02:00", "2026-03-04T05:05:09.000Z", true},
        {"2026-03-04T00:30:00-01:30", "2026-03-04T02:00:00.000Z", true},
        {"2026-03-04T07:05:09.000001+00:00", "2026-03-04T07:05:09.000001Z", true},
    };
    for (const auto &c : cases) {
        const auto parsed = DateTime::tryParse(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->toIso8601(), QString::fromUtf8(c.written)) << c.text;
        EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
    }
}

TEST(DateTimeParse, RejectsTextThatIsNotADate)
{
    // Each entry breaks one rule: a month or day that does not exist, hour 25, a dangling point or
    // sign, a one-digit offset or hour, fractions on hours or minutes, a non-dashed layout, or a
    // signed six-digit year.
    for (const char *text : {"", "hoy", "2026-13-01", "2026-02-30", "2026-03-04T25:00", "2026-03-04T07:05:09.",
                             "2026-03-04X", "2026-03-04T07:05:09+2", "04/03/2026", "2026-03-04T7",
                             "2026-03-04T07.5", "2026-03-04T07:05.5", "2026-03-04T07-",
                             "+999999-01-01T00:00:00Z", "-999999-12-31"}) {
        EXPECT_FALSE(DateTime::tryParse(QString::fromUtf8(text)).has_value()) << text;
    }
    EXPECT_THROW(DateTime::parse(QStringLiteral("ayer")), zendrel::FormatError);
}

TEST(DateTimeRoundTrip, WrittenTextReadsBackToTheSameValue)
{
    // A local leap-day value with full sub-second digits, and UTC values with only milliseconds or
    // only microseconds, must all survive being written and read back.
    const DateTime values[] = {
        DateTime::local(2024, 2, 29, 23, 59, 59, 999, 999),
        DateTime::utc(1999, 12, 31, 0, 0, 0, 1),
        DateTime::utc(2026, 12, 15, 8, 0, 0, 0, 10),
    };
    for (const auto &v : values) {
        const auto back = DateTime::tryParse(v.toIso8601());
        ASSERT_TRUE(back.has_value());
        // `==` holds across zones for the same instant, as the zone test below shows, so the round
        // trip is checked with `identical` instead.
        EXPECT_TRUE(back->identical(v)) << v.toIso8601().toStdString();
    }
}

TEST(DateTimeZones, ConversionsKeepTheInstantAndTheLocalDay)
{
    const DateTime local = DateTime::local(2026, 6, 1, 23, 30);
    const DateTime utc = local.toUtc();
    EXPECT_TRUE(utc.isUtc());
    EXPECT_EQ(utc, local);
    EXPECT_TRUE(utc.toLocal().identical(local));
    // `localDay` of a UTC value gives the day in the local zone, so 23:30 local stays on 1 June
    // whatever the offset is.
    EXPECT_EQ(utc.localDay(), QDate(2026, 6, 1));
    EXPECT_EQ(local.addDays(1).localDay(), QDate(2026, 6, 2));
}

TEST(Clock, ScopedClockFixesNow)
{
    const DateTime fixed = DateTime::utc(2026, 1, 5, 10, 0);
    {
        // While the `ScopedClock` is alive, `Clock::nowUtc` returns the fixed value and `nowLocal`
        // gives it in local form. Once the scope ends the real clock is back, and now no longer
        // equals the fixed instant.
        zendrel::ScopedClock clock(fixed);
        EXPECT_TRUE(zendrel::Clock::nowUtc().identical(fixed));
        EXPECT_FALSE(zendrel::Clock::nowLocal().isUtc());
    }
    EXPECT_NE(zendrel::Clock::nowUtc(), fixed);
}
