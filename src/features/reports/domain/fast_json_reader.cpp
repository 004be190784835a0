/*
 * Reads a report from a simdjson DOM object through the same calls readReport makes on the general
 * reader. Any value of an unexpected kind throws Undecided, and tryFromJsonUtf8 then returns
 * nothing so the general reader decides. Keys are found by a cursor that carries on from the last
 * match and wraps around. m_found counts the matches, so finish can tell whether any member went
 * unread and then refuse documents with a repeated key. toGeneralJson copies subtrees into
 * nlohmann values with the general parser's number and key choices.
 */
#include "features/reports/domain/fast_json_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zendrel {

namespace {

using Element = FastJsonReader::Element;
using Type = simdjson::dom::element_type;

QString utf8Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Any non-number, such as "meters": "3", is left to the general reader rather than converted.
double numberValue(Element v)
{
    switch (v.type()) {
    case Type::INT64: return static_cast<double>(std::int64_t(v));
    case Type::UINT64: return static_cast<double>(std::uint64_t(v));
    case Type::DOUBLE: return double(v);
    default: throw FastJsonReader::Undecided{};
    }
}

} // namespace

FastJsonReader::FastJsonReader(Element value)
{
    // A top-level value that is not an object is refused here.
    if (!value.is_object())
        throw Undecided{};
    m_object = simdjson::dom::object(value);
    m_size = m_object.size();
    m_at = m_object.begin();
}

std::optional<Element> FastJsonReader::find(std::string_view key) const
{
    // Stored documents list their keys in reading order, so the member after the last one found
    // is nearly always the one asked for.
    for (std::size_t i = 0; i < m_size; ++i) {
        // The cursor wraps, so a search makes at most one full lap and a miss leaves it where it
        // started. With keys a, b, c and the cursor on c, asking for a reads c, wraps, then
        // matches a.
        if (m_position == m_size) {
            m_at = m_object.begin();
            m_position = 0;
        }
        const bool match = m_at.key() == key;
        const Element value = m_at.value();
        ++m_at;
        ++m_position;
        if (match) {
            ++m_found;
            // A null value counts as found but reads as absent, so callers apply their fallback.
            if (value.is_null())
                return std::nullopt;
            return value;
        }
    }
    return std::nullopt;
}

void FastJsonReader::finish() const
{
    // Skips the sort when as many lookups matched as there are members.
    if (m_found == m_size)
        return;
    std::vector<std::string_view> keys;
    keys.reserve(m_size);
    for (auto [key, value] : m_object)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    // A repeated key, e.g. "id" twice, may be read differently by the general parser, so the
    // document goes to it. Unknown extra keys alone still pass.
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
        throw Undecided{};
}

QString FastJsonReader::requiredText(std::string_view key) const
{
    const auto v = find(key);
    if (!v || !v->is_string())
        throw Undecided{};
    return utf8Text(std::string_view(*v));
}

DateTime FastJsonReader::requiredDateTime(std::string_view key) const
{
    const auto v = find(key);
    if (!v || !v->is_string())
        throw Undecided{};
    if (auto parsed = parseJsonDateTime(utf8Text(std::string_view(*v))))
        return *parsed;
    throw Undecided{};
}

QString FastJsonReader::text(std::string_view key, const QString &fallback) const
{
    const auto v = find(key);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw Undecided{};
    return utf8Text(std::string_view(*v));
}

bool FastJsonReader::boolean(std::string_view key, bool fallback) const
{
    const auto v = find(key);
    if (!v)
        return fallback;
    if (!v->is_bool())
        throw Undecided{};
    return bool(*v);
}

std::int64_t FastJsonReader::integer(std::string_view key, std::int64_t fallback) const
{
    const auto v = find(key);
    if (!v)
        return fallback;
    // Only integers within 64 signed bits parse as INT64; larger ones are refused either way.
    if (v->type() != Type::INT64)
        throw Undecided{};
    return std::int64_t(*v);
}

std::int64_t FastJsonReader::truncatedInteger(std::string_view key, std::int64_t fallback) const
{
    const auto v = find(key);
    if (!v)
        return fallback;
    switch (v->type()) {
    case Type::INT64: return std::int64_t(*v);
    // Beyond 64 signed bits the value clamps to the largest int64.
    case Type::UINT64: return std::numeric_limits<std::int64_t>::max();
    case Type::DOUBLE: return truncatedToInteger(double(*v));
    default: throw Undecided{};
    }
}

double FastJsonReader::decimal(std::string_view key, double fallback) const
{
    const auto v = find(key);
    return v ? numberValue(*v) : fallback;
}

std::optional<double> FastJsonReader::optionalDecimal(std::string_view key) const
{
    const auto v = find(key);
    if (!v)
        return std::nullopt;
    return numberValue(*v);
}

std::optional<DateTime> FastJsonReader::lenientDateTime(std::string_view key) const
{
    const auto v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw Undecided{};
    // Unparsable date text gives nullopt instead of throwing, unlike requiredDateTime.
    return parseJsonDateTime(utf8Text(std::string_view(*v)));
}

QStringList FastJsonReader::textList(std::string_view key) const
{
    const std::optional<simdjson::dom::array> list = array(key);
    if (!list)
        return {};
    QStringList out;
    out.reserve(static_cast<qsizetype>(list->size()));
    for (Element element : *list) {
        if (!element.is_string())
            throw Undecided{};
        out.append(utf8Text(std::string_view(element)));
    }
    return out;
}

std::optional<QString> FastJsonReader::choice(std::string_view key, const QString &) const
{
    // The message is unused: the raw text is returned and its checking is left to the caller.
    const auto v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw Undecided{};
    return utf8Text(std::string_view(*v));
}

nlohmann::ordered_json FastJsonReader::object(std::string_view key) const
{
    const auto v = find(key);
    // Absent or null gives an empty object.
    if (!v)
        return nlohmann::ordered_json::object();
    if (!v->is_object())
        throw Undecided{};
    return toGeneralJson(*v);
}

std::optional<simdjson::dom::array> FastJsonReader::array(std::string_view key) const
{
    const auto v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        throw Undecided{};
    // Absent or null gives nullopt, which textList turns into an empty list.
    return simdjson::dom::array(*v);
}

nlohmann::ordered_json toGeneralJson(Element value)
{
    using Json = nlohmann::ordered_json;
    switch (value.type()) {
    case Type::OBJECT: {
        Json out = Json::object();
        // Assigning by key keeps the general parser's answer for a repeated key: its first
        // place, its last value.
        for (auto [key, member] : simdjson::dom::object(value))
            out[std::string(key)] = toGeneralJson(member);
        return out;
    }
    case Type::ARRAY: {
        Json out = Json::array();
        for (Element element : simdjson::dom::array(value))
            out.push_back(toGeneralJson(element));
        return out;
    }
    case Type::STRING: return Json(std::string(std::string_view(value)));
    // The general parser keeps every integer it can as unsigned, negative ones as signed.
    case Type::INT64: {
        const auto i = std::int64_t(value);
        return i >= 0 ? Json(static_cast<std::uint64_t>(i)) : Json(i);
    }
    case Type::UINT64: return Json(std::uint64_t(value));
    case Type::DOUBLE: return Json(double(value));
    case Type::BOOL: return Json(bool(value));
    case Type::NULL_VALUE: return Json(nullptr);
    }
    // Reached only for an element type not listed above.
    throw FastJsonReader::Undecided{};
}

} // namespace zendrel
