/*
 * Implements the general reader and writer of stored JSON records on nlohmann's ordered_json. A
 * JsonReader wraps one object, and each typed getter goes through find, which treats absent and
 * null members alike so the getter can return the caller's fallback. Failures go through fail or a
 * direct JsonReadError, both carrying the dotted path built by pathOf. Nested readers extend the
 * parent's path with the key and index. On the writing side, JsonWriter and the conversion helpers
 * build objects, and dumpJsonText and parseJsonText convert between a document and its compact
 * text, turning parse errors into JsonReadError.
 */
#include "features/reports/domain/json_reader.h"

#include <cmath>
#include <limits>

namespace zendrel {

namespace {

using Json = nlohmann::ordered_json;

// Builds the QString from the view's bytes as UTF-8, passing the length explicitly because a
// string_view need not end in a null character.
QString keyText(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

QString describe(const QString &path)
{
    // The subject of every error sentence: the whole document when the path is empty, otherwise
    // the named field, so top-level and member errors read alike.
    return path.isEmpty() ? QStringLiteral("El documento") : QStringLiteral("El campo «%1»").arg(path);
}

} // namespace

// DateTime counts microseconds in 64 bits, which covers about ±292,000 years around 1970; an
// expanded year ("+999999-01-01") beyond that is not a date a report can hold, and parsing it
// would overflow.
std::optional<DateTime> parseJsonDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // Only a leading sign can start an expanded year. With at least seven characters, the six
    // after the sign are read as the year, so a text starting "-300000" is refused here. If those
    // six are not all digits, toInt fails and the text goes on to DateTime::tryParse unchanged.
    if (t.size() >= 7 && (t.at(0) == u'+' || t.at(0) == u'-')) {
        bool ok = false;
        const int year = t.mid(1, 6).toInt(&ok);
        if (ok && year > 280000)
            return std::nullopt;
    }
    return DateTime::tryParse(t);
}

JsonReader::JsonReader(const Json &value, QString path) : m_path(std::move(path))
{
    if (!value.is_object())
        throw JsonReadError(m_path, QStringLiteral("%1 debe ser un objeto JSON").arg(describe(m_path)));
    // Keeps a pointer into the caller's document rather than a copy, so the document must outlive
    // this reader and every value returned by find or array.
    m_object = &value.get_ref<const Json::object_t &>();
}

QString JsonReader::pathOf(std::string_view key) const
{
    // A top-level reader gives the bare key; a nested one with path "trenches[2]" and key "meters"
    // gives "trenches[2].meters".
    return m_path.isEmpty() ? keyText(key) : m_path + QLatin1Char('.') + keyText(key);
}

QString JsonReader::pathOf(std::string_view key, std::size_t index) const
{
    // Appends the index in brackets: key "trenches" and index 2 under an empty path give
    // "trenches[2]".
    return pathOf(key) + QStringLiteral("[%1]").arg(index);
}

void JsonReader::fail(std::string_view key, const QString &expected) const
{
    const QString path = pathOf(key);
    throw JsonReadError(path, QStringLiteral("%1 debe ser %2").arg(describe(path), expected));
}

const Json *JsonReader::find(std::string_view key) const
{
    // The ordered map is a vector underneath; its own operator[] looks keys up.
    const auto *members = m_object->data();
    const std::size_t n = m_object->size();
    for (std::size_t i = 0; i < n; ++i) {
        // The search is circular. It starts at m_cursor, wraps past the end to the front and
        // visits each member once, so any key is found, and keys read in stored order cost one
        // comparison each. With members a, b, c and cursor 0, find("b") hits index 1 and leaves
        // the cursor at 2; find("a") then checks c, wraps, hits a and leaves the cursor at 1.
        std::size_t at = m_cursor + i;
        if (at >= n)
            at -= n;
        if (members[at].first == key) {
            // The cursor moves even when the value found is null, and wraps to 0 after the last
            // member. An absent key leaves the cursor where it was.
            m_cursor = at + 1 == n ? 0 : at + 1;
            const Json &value = members[at].second;
            // Null is reported exactly like an absent key, which is how every getter gives its
            // fallback for null.
            return value.is_null() ? nullptr : &value;
        }
    }
    return nullptr;
}

QString JsonReader::requiredText(std::string_view key) const
{
    const Json *v = find(key);
    // A required member that is absent or null gets a message naming the missing field rather than
    // the expected kind.
    if (!v) {
        const QString path = pathOf(key);
        throw JsonReadError(path, QStringLiteral("Falta el campo «%1»").arg(path));
    }
    if (!v->is_string())
        fail(key, QStringLiteral("un texto"));
    return qtText(*v);
}

DateTime JsonReader::requiredDateTime(std::string_view key) const
{
    const Json *v = find(key);
    if (!v) {
        const QString path = pathOf(key);
        throw JsonReadError(path, QStringLiteral("Falta el campo «%1»").arg(path));
    }
    if (!v->is_string())
        fail(key, QStringLiteral("una fecha en texto ISO 8601"));
    if (auto parsed = parseJsonDateTime(qtText(*v)))
        return *parsed;
    // Text that does not parse, including an expanded year past the limit, is reported with the
    // same message as a value that is not text.
    fail(key, QStringLiteral("una fecha en texto ISO 8601"));
}

QString JsonReader::text(std::string_view key, const QString &fallback) const
{
    const Json *v = find(key);
    if (!v)
        return fallback;
    if (!v->is_string())
        fail(key, QStringLiteral("un texto"));
    return qtText(*v);
}

bool JsonReader::boolean(std::string_view key, bool fallback) const
{
    const Json *v = find(key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        fail(key, QStringLiteral("verdadero o falso"));
    return v->get<bool>();
}

std::int64_t JsonReader::integer(std::string_view key, std::int64_t fallback) const
{
    const Json *v = find(key);
    if (!v)
        return fallback;
    // nlohmann stores non-negative integers as unsigned, so a value above the int64 maximum, such
    // as 2^64-1, is refused here instead of becoming negative.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail(key, QStringLiteral("un número entero de 64 bits"));
        return static_cast<std::int64_t>(u);
    }
    // is_number_integer holds for signed and unsigned integers but not for floats, so 3.0 is
    // refused while -3 passes.
    if (!v->is_number_integer())
        fail(key, QStringLiteral("un número entero"));
    return v->get<std::int64_t>();
}

std::int64_t JsonReader::truncatedInteger(std::string_view key, std::int64_t fallback) const
{
    const Json *v = find(key);
    if (!v)
        return fallback;
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        // Unlike integer, an unsigned value beyond the int64 maximum saturates at that maximum
        // instead of failing.
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer())
        return v->get<std::int64_t>();
    if (!v->is_number_float())
        fail(key, QStringLiteral("un número"));
    return truncatedToInteger(v->get<double>());
}

std::int64_t truncatedToInteger(double value)
{
    // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
    const double d = std::trunc(value);
    // 2^63 is exactly representable; anything at or beyond it saturates instead of overflowing.
    constexpr double limit = 9223372036854775808.0;
    // The negated comparison also sends NaN to the maximum, because every comparison with NaN is
    // false.
    if (!(d < limit))
        return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself equals the int64 minimum and reaches the cast; only values below it saturate.
    if (d < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::optional<QString> JsonReader::choice(std::string_view key, const QString &expected) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, expected);
    return qtText(*v);
}

double JsonReader::decimal(std::string_view key, double fallback) const
{
    const Json *v = find(key);
    if (!v)
        return fallback;
    // Integers of either sign pass as well and are converted to double, so 7 reads as 7.0.
    if (!v->is_number())
        fail(key, QStringLiteral("un número"));
    return v->get<double>();
}

std::optional<double> JsonReader::optionalDecimal(std::string_view key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(key, QStringLiteral("un número"));
    return v->get<double>();
}

std::optional<DateTime> JsonReader::lenientDateTime(std::string_view key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    // Only text is forgiven; a number or an object here is a wrongly typed value like any other.
    if (!v->is_string())
        fail(key, QStringLiteral("una fecha en texto ISO 8601"));
    return parseJsonDateTime(qtText(*v));
}

QStringList JsonReader::textList(std::string_view key) const
{
    const Json *list = array(key);
    if (!list)
        return {};
    QStringList out;
    out.reserve(static_cast<qsizetype>(list->size()));
    std::size_t i = 0;
    for (const Json &element : *list) {
        if (!element.is_string()) {
            // The error names the element by its index, for example "tags[1]" when the second
            // element is a number, and the whole list fails.
            const QString path = pathOf(key, i);
            throw JsonReadError(path, QStringLiteral("%1 debe ser un texto").arg(describe(path)));
        }
        out.append(qtText(element));
        ++i;
    }
    return out;
}

const Json *JsonReader::array(std::string_view key) const
{
    const Json *v = find(key);
    // Absent or null passes through as nullptr; only a present value that is not an array fails.
    if (v && !v->is_array())
        fail(key, QStringLiteral("una lista"));
    return v;
}

Json JsonReader::object(std::string_view key) const
{
    const Json *v = find(key);
    if (!v)
        return Json::object();
    if (!v->is_object())
        fail(key, QStringLiteral("un objeto"));
    // Returns a copy, so the result stays valid after the reader's document is gone.
    return *v;
}

JsonWriter::JsonWriter(std::size_t expectedKeys) : m_json(Json::object())
{
    // Reserving only avoids regrowth; adding more keys than expected still works.
    m_json.get_ref<Json::object_t &>().reserve(expectedKeys);
}

JsonWriter &JsonWriter::add(const char *key, Json value)
{
    // The callers list each key once, so the ordered map's duplicate search is skipped.
    m_json.get_ref<Json::object_t &>().emplace_back(key, std::move(value));
    return *this;
}

JsonWriter &JsonWriter::add(const char *key, const QString &text) { return add(key, jsonText(text)); }

// toStdString encodes as UTF-8, the encoding nlohmann uses for its strings.
Json jsonText(const QString &text) { return Json(text.toStdString()); }

Json jsonTextList(const QStringList &list)
{
    Json out = Json::array();
    auto &items = out.get_ref<Json::array_t &>();
    items.reserve(static_cast<std::size_t>(list.size()));
    for (const QString &s : list)
        items.emplace_back(s.toStdString());
    return out;
}

Json jsonDecimal(double value) { return Json(value); }

// An empty optional becomes JSON null, which JsonReader treats as absent.
Json jsonOptionalDecimal(const std::optional<double> &value) { return value ? Json(*value) : Json(nullptr); }

QString qtText(const Json &text)
{
    // get_ref throws a nlohmann type error when the value is not a string, so callers check
    // is_string first.
    const auto &s = text.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString dumpJsonText(const Json &value)
{
    // Texts of a record come from QString and are valid UTF-8; replacing keeps a stray invalid
    // byte from a foreign object (a frozen formula) from making the record unwritable.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Json parseJsonText(const QString &text)
{
    try {
        // nlohmann parses the UTF-8 bytes, so the position reported below is a byte offset into
        // that form, not a QString index.
        return Json::parse(text.toStdString());
    } catch (const Json::parse_error &e) {
        throw JsonReadError(QString(), QStringLiteral("El texto no es JSON válido (posición %1)").arg(e.byte));
    } catch (const Json::exception &) {
        // Numbers out of range ("1e400") are reported as a different kind of exception.
        throw JsonReadError(QString(), QStringLiteral("El texto no es JSON válido"));
    }
}

} // namespace zendrel
