/*
 * Fixes the number text rules. `fmt` shows metres with at most one decimal and `officialNumber`
 * with two; both drop the decimals for whole values. `roundHalfAway` rounds halves away from zero.
 * `parseDecimal` reads a comma or a point and gives 0 for anything else. `plainDecimal` writes the
 * shortest text that reads back to the same double.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

TEST(MetreFormat, WholeValuesPlainOthersOneDecimalHalfAwayFromZero)
{
    // Halves round away from zero: 0.25 gives 0.3 and -0.25 gives -0.3. 0.35 gives 0.4 although
    // its double lies slightly below 0.35. A value that rounds up to a whole number keeps its
    // decimal, so 12.96 gives 13.0.
    const std::pair<double, const char *> cases[] = {
        {12, "12"}, {0, "0"}, {0.5, "0.5"}, {12.34, "12.3"}, {12.36, "12.4"}, {3.0, "3"}, {3.5, "3.5"},
        {0.25, "0.3"}, {-0.25, "-0.3"}, {0.35, "0.4"}, {-3, "-3"}, {1234567.25, "1234567.3"}, {12.96, "13.0"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(zendrel::fmt(value), QString::fromUtf8(text)) << value;
}

TEST(OfficialFormat, WholeValuesPlainOthersTwoDecimals)
{
    // 2.675 gives 2.68 although the nearest double is just under 2.675.
    const std::pair<double, const char *> cases[] = {
        {12, "12"}, {12.5, "12.50"}, {1.0 / 3.0, "0.33"}, {0.125, "0.13"}, {2.675, "2.68"}, {-0.125, "-0.13"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(zendrel::officialNumber(value), QString::fromUtf8(text)) << value;
}

TEST(DecimalInput, CommaOrPointAndAnythingElseIsZero)
{
    EXPECT_DOUBLE_EQ(zendrel::parseDecimal("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(zendrel::parseDecimal("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(zendrel::parseDecimal(" 7 "), 7);
    EXPECT_DOUBLE_EQ(zendrel::parseDecimal(""), 0);
    EXPECT_DOUBLE_EQ(zendrel::parseDecimal("abc"), 0);
    // Two separators make the text unreadable, so it counts as 0, just like empty text or letters.
    EXPECT_DOUBLE_EQ(zendrel::parseDecimal("1,2,3"), 0);
}

TEST(Rounding, HundredthsHalfAwayFromZero)
{
    EXPECT_DOUBLE_EQ(zendrel::roundHalfAway(33.335, 2), 33.34);
    EXPECT_DOUBLE_EQ(zendrel::roundHalfAway(0.025, 2), 0.03);
    EXPECT_DOUBLE_EQ(zendrel::roundHalfAway(-0.025, 2), -0.03);
    EXPECT_DOUBLE_EQ(zendrel::roundHalfAway(99.999, 2), 100.0);
}

TEST(PlainDecimal, ShortestRoundTripTextWithAPoint)
{
    // The text always carries a point, even for whole numbers and negative zero, and never
    // switches to exponent form. 1e-7 and 1e21 are written out in full.
    const std::pair<double, const char *> cases[] = {
        {12, "12.0"}, {0, "0.0"}, {-0.0, "-0.0"}, {0.1 + 0.2, "0.30000000000000004"}, {12.5, "12.5"},
        {1e-7, "0.0000001"}, {1e21, "1000000000000000000000.0"}, {-3.25, "-3.25"}, {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const auto &[value, text] : cases) {
        EXPECT_EQ(zendrel::plainDecimal(value), QString::fromUtf8(text)) << text;
        EXPECT_EQ(zendrel::plainDecimal(value).toDouble(), value) << "reads back as the same number: " << text;
    }
}
