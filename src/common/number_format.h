#pragma once

#include <QString>

namespace zendrel {

// Metres as shown everywhere: whole values without decimals, others with exactly one decimal,
// halves away from zero, "." as separator, no thousands separator. 12 -> "12", 12.36 -> "12.4".
QString fmt(double value);

// Official measurement figures: whole values without decimals, others with exactly two.
// 12 -> "12", 12.5 -> "12.50", 1/3 -> "0.33".
QString officialNumber(double value);

// A decimal as plain text: the shortest digits that read back as the same double, always with a
// decimal point and never with an exponent. 12 -> "12.0", 0.1 + 0.2 -> "0.30000000000000004".
QString plainDecimal(double value);

// Decimal input as typed: "," or "." as separator; text that is not a number counts as 0.
double parseDecimal(const QString &text);

// value rounded to `decimals` places, halves away from zero, judged on the shortest decimal
// form of the double (so 0.35 rounds to 0.4 although its binary value is just below it).
double roundHalfAway(double value, int decimals);

// The same rounding written as fixed-point text with exactly `decimals` places.
QString fixedHalfAway(double value, int decimals);

} // namespace zendrel
