#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace zendrel {

// Lenient reads of one field of a JSON object from outside (a backend row, a stored entry): a
// missing field or a value of another type reads as absent.
inline std::optional<QString> optionalText(const nlohmann::ordered_json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

inline bool flagOr(const nlohmann::ordered_json &object, const char *name, bool fallback)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

} // namespace zendrel
