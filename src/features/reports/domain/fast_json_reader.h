#pragma once

#include "features/reports/domain/json_reader.h"

#include <simdjson.h>

namespace zendrel {

// The same typed access as JsonReader over a document parsed by simdjson, for the hot paths
// that read thousands of stored reports. It never explains a failure: anything it would refuse,
// and any document where the two parsers could disagree (a key given twice), throws Undecided,
// and the caller reads the text again with the general reader, whose answer and errors count.
class FastJsonReader {
public:
    struct Undecided {};

    using Element = simdjson::dom::element;

    explicit FastJsonReader(Element value);

    std::optional<Element> find(std::string_view key) const;

    QString requiredText(std::string_view key) const;
    DateTime requiredDateTime(std::string_view key) const;
    QString text(std::string_view key, const QString &fallback = {}) const;
    bool boolean(std::string_view key, bool fallback) const;
    std::int64_t integer(std::string_view key, std::int64_t fallback) const;
    std::int64_t truncatedInteger(std::string_view key, std::int64_t fallback) const;
    double decimal(std::string_view key, double fallback) const;
    std::optional<double> optionalDecimal(std::string_view key) const;
    std::optional<DateTime> lenientDateTime(std::string_view key) const;
    QStringList textList(std::string_view key) const;
    std::optional<QString> choice(std::string_view key, const QString &expected) const;
    nlohmann::ordered_json object(std::string_view key) const;

    template<typename Item, typename Read>
    QList<Item> objectList(std::string_view key, Read read) const
    {
        QList<Item> out;
        const std::optional<simdjson::dom::array> list = array(key);
        if (!list)
            return out;
        out.reserve(static_cast<qsizetype>(list->size()));
        for (Element element : *list) {
            const FastJsonReader item(element);
            out.append(read(item));
            item.finish();
        }
        return out;
    }

    [[noreturn]] void fail(std::string_view, const QString &) const { throw Undecided{}; }

    // Throws Undecided when the object holds a key twice: the general parser keeps the last
    // value of such a key, while this reader would have read the first.
    void finish() const;

private:
    std::optional<simdjson::dom::array> array(std::string_view key) const;

    simdjson::dom::object m_object;
    std::size_t m_size = 0;
    // Where the last search stopped, as an iterator (the object can only be walked forwards)
    // and as a position.
    mutable simdjson::dom::object::iterator m_at;
    mutable std::size_t m_position = 0;
    // Members found by position; when every member was found once, no key can repeat.
    mutable std::size_t m_found = 0;
};

// The document as the general parser would have built it.
nlohmann::ordered_json toGeneralJson(simdjson::dom::element value);

} // namespace zendrel
