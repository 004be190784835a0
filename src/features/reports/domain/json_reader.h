#pragma once

#include <QList>

#include "common/date_time.h"
#include "common/errors.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace zendrel {

// A stored JSON document that does not have the expected form. key() is the path of the
// offending value ("trenches[2].meters"), empty when the document itself is wrong; the message
// names it too, because the synchronisation and the restore show it to people.
class JsonReadError : public FormatError {
public:
    JsonReadError(QString key, QString message) : FormatError(std::move(message)), m_key(std::move(key)) {}
    const QString &key() const noexcept { return m_key; }

private:
    QString m_key;
};

// Typed access to the members of one JSON object, strict about kinds and tolerant of absent or
// null values (those take the caller's default). Every failure is a JsonReadError naming the key.
class JsonReader {
public:
    using Json = nlohmann::ordered_json;

    // Fails when `value` is not an object; `path` prefixes the keys named in errors.
    JsonReader(const Json &value, QString path = {});

    // The member, or nullptr when it is absent or null.
    const Json *find(std::string_view key) const;

    QString requiredText(std::string_view key) const;
    DateTime requiredDateTime(std::string_view key) const;

    QString text(std::string_view key, const QString &fallback = {}) const;
    bool boolean(std::string_view key, bool fallback) const;
    // A JSON integer; a floating number is refused.
    std::int64_t integer(std::string_view key, std::int64_t fallback) const;
    // Any JSON number, truncated towards zero (saturating at the 64-bit limits).
    std::int64_t truncatedInteger(std::string_view key, std::int64_t fallback) const;
    double decimal(std::string_view key, double fallback) const;
    std::optional<double> optionalDecimal(std::string_view key) const;
    // Text that does not parse counts as absent; a value that is not text fails.
    std::optional<DateTime> lenientDateTime(std::string_view key) const;
    QStringList textList(std::string_view key) const;
    // Text naming one of a set of values: nothing when absent or null, `expected` in the error
    // when the value is not text. The caller checks the name.
    std::optional<QString> choice(std::string_view key, const QString &expected) const;
    // The array, or nullptr when absent or null; fails when the value is not an array.
    const Json *array(std::string_view key) const;
    // Each element of an array member read as an object by `read(const JsonReader &)`.
    template<typename Item, typename Read>
    QList<Item> objectList(std::string_view key, Read read) const
    {
        QList<Item> out;
        const Json *list = array(key);
        if (!list)
            return out;
        out.reserve(static_cast<qsizetype>(list->size()));
        std::size_t i = 0;
        for (const Json &element : *list)
            out.append(read(JsonReader(element, pathOf(key, i++))));
        return out;
    }
    // An object copied as it is; absent or null gives an empty object.
    Json object(std::string_view key) const;

    // Path of a member or of an element of a member, for errors and nested readers.
    QString pathOf(std::string_view key) const;
    QString pathOf(std::string_view key, std::size_t index) const;

    [[noreturn]] void fail(std::string_view key, const QString &expected) const;

private:
    const Json::object_t *m_object = nullptr;
    QString m_path;
    // Documents we wrote list their keys in reading order; starting each search after the last
    // hit makes a whole read linear instead of quadratic.
    mutable std::size_t m_cursor = 0;
};

// The reading of the time stamps of stored records: ISO 8601 text, surrounding blanks allowed.
std::optional<DateTime> parseJsonDateTime(const QString &text);

// Any number cut towards zero, saturating at the 64-bit limits.
std::int64_t truncatedToInteger(double value);

// A list member whose elements are records read by Item::fromJson(element, path); absent or
// null gives an empty list.
template<typename Item>
QList<Item> readObjectList(const JsonReader &reader, std::string_view key)
{
    QList<Item> out;
    const JsonReader::Json *list = reader.array(key);
    if (!list)
        return out;
    out.reserve(static_cast<qsizetype>(list->size()));
    std::size_t i = 0;
    for (const JsonReader::Json &element : *list) {
        out.append(Item::fromJson(element, reader.pathOf(key, i)));
        ++i;
    }
    return out;
}

// The JSON array of records written by Item::toJson().
template<typename Item>
nlohmann::ordered_json objectListJson(const QList<Item> &items)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    auto &array = out.get_ref<nlohmann::ordered_json::array_t &>();
    array.reserve(static_cast<std::size_t>(items.size()));
    for (const Item &item : items)
        array.push_back(item.toJson());
    return out;
}

// Appends members to an object that is known to have no duplicates, keeping their order.
class JsonWriter {
public:
    using Json = nlohmann::ordered_json;

    explicit JsonWriter(std::size_t expectedKeys = 0);
    JsonWriter &add(const char *key, Json value);
    JsonWriter &add(const char *key, const QString &text);
    JsonWriter &add(const char *key, const char *text) = delete;
    Json take() { return std::move(m_json); }

private:
    Json m_json;
};

// Conversions shared by every record with a JSON form.
nlohmann::ordered_json jsonText(const QString &text);
nlohmann::ordered_json jsonTextList(const QStringList &list);
nlohmann::ordered_json jsonDecimal(double value);
nlohmann::ordered_json jsonOptionalDecimal(const std::optional<double> &value);
QString qtText(const nlohmann::ordered_json &text); // the value must be a string

// Compact JSON text of a value; the inverse turns syntax errors into JsonReadError.
QString dumpJsonText(const nlohmann::ordered_json &value);
nlohmann::ordered_json parseJsonText(const QString &text);

} // namespace zendrel
