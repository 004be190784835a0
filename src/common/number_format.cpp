/*
 * Formats and parses decimals without locale settings. Rounding works on the digits of the
 * shortest round-trip text that std::to_chars gives, not on binary arithmetic. fmt, officialNumber
 * and roundHalfAway all go through fixedHalfAway, so they round the same way.
 */
#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zendrel {

QString fixedHalfAway(double value, int decimals)
{
    // NaN and infinities format as zero.
    if (!std::isfinite(value))
        value = 0;
    // 400 characters hold any finite double in fixed notation, whose longest form has 309 integer
    // digits.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.erase(0, 1);
    }
    std::string intPart = s;
    std::string frac;
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        intPart = s.substr(0, dot);
        frac = s.substr(dot + 1);
    }
    bool roundUp = false;
    // Only the first dropped digit decides: 12.36 at one place drops "6" and rounds up, while
    // 12.349 drops "49" and stays 12.3.
    if (static_cast<int>(frac.size()) > decimals) {
        roundUp = frac[decimals] >= '5';
        frac.resize(decimals);
    }
    frac.append(decimals - frac.size(), '0');
    std::string digits = intPart + frac;
    // The carry runs over the joined digits: 12.36 gives "123", then "124", so "12.4". For 9.96 at
    // one place, "99" becomes "00" and gains a leading 1, giving "10.0".
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
    }
    const std::size_t intLen = digits.size() - decimals;
    std::string out = digits.substr(0, intLen);
    // Appended in two steps: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + std::string.
    if (decimals > 0) {
        out += '.';
        out += digits.substr(intLen);
    }
    // The sign comes back only if a nonzero digit is left, so -0.04 at one place gives "0.0", not
    // "-0.0".
    if (negative && out.find_first_not_of("0.") != std::string::npos)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

double roundHalfAway(double value, int decimals)
{
    return fixedHalfAway(value, decimals).toDouble();
}

QString plainDecimal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // Without a precision, fixed to_chars yields the shortest digits that read back as the same
    // double.
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

static bool isWhole(double value) { return std::isfinite(value) && value == std::round(value); }

QString fmt(double value)
{
    return fixedHalfAway(value, isWhole(value) ? 0 : 1);
}

QString officialNumber(double value)
{
    return fixedHalfAway(value, isWhole(value) ? 0 : 2);
}

double parseDecimal(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Failed parses and overflow to infinity both give 0. "1,5" reads as 1.5.
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace zendrel
