/*
 * Keeps one profile as JSON text under a fixed key in the preferences store, looked up through the
 * store function on each call. Saving overwrites the entry, loading parses it and checks the user
 * id, and clearing removes it. toJson and fromJson translate field by field, with absent optional
 * fields written as null.
 */
#include "core/auth/profile_cache.h"

#include "common/json_fields.h"
#include "platform/preferences.h"

namespace zendrel {

namespace {

using Json = nlohmann::ordered_json;

// An absent value becomes JSON null, which optionalText reads back as absent.
Json textOrNull(const std::optional<QString> &text) { return text ? Json(text->toStdString()) : Json(); }

} // namespace

ProfileCache::ProfileCache(std::function<Preferences &()> store) : m_store(std::move(store)) {}

// Without a store function, the shared preferences store is used.
ProfileCache::ProfileCache() : ProfileCache([]() -> Preferences & { return Preferences::shared(); }) {}

Json ProfileCache::toJson(const AccessProfile &profile)
{
    // The role is stored by name, so a cached entry reads back through appRoleFromName.
    return Json{{"userId", profile.userId().toStdString()},
                {"username", profile.username().toStdString()},
                {"role", appRoleName(profile.role()).toStdString()},
                {"crewId", textOrNull(profile.crewId())},
                {"crewCode", textOrNull(profile.crewCode())},
                {"active", profile.active()},
                {"blockedByAdministrator", profile.blockedByAdministrator()},
                {"mustChangePassword", profile.mustChangePassword()}};
}

AccessProfile ProfileCache::fromJson(const Json &json)
{
    // Here active defaults to true, unlike the backend row. A missing user id or username reads as
    // an empty string.
    return AccessProfile(optionalText(json, "userId").value_or(QString()), optionalText(json, "username").value_or(QString()),
                         appRoleFromName(optionalText(json, "role")), optionalText(json, "crewId"),
                         optionalText(json, "crewCode"), flagOr(json, "active", true),
                         flagOr(json, "blockedByAdministrator", false), flagOr(json, "mustChangePassword", false));
}

void ProfileCache::save(const AccessProfile &profile)
{
    // Kept as text, like every other entry of the store.
    m_store().setString(QString::fromLatin1(key), QString::fromStdString(toJson(profile).dump()));
}

std::optional<AccessProfile> ProfileCache::load(const QString &userId) const
{
    const std::optional<QString> text = m_store().string(QString::fromLatin1(key));
    if (!text)
        return std::nullopt;
    // Parsing without exceptions: invalid text gives a discarded value, which is not an object, so
    // the load yields none.
    const Json json = Json::parse(text->toStdString(), nullptr, false);
    // An entry without a text userId never equals the requested id.
    if (!json.is_object() || optionalText(json, "userId") != userId)
        return std::nullopt;
    return fromJson(json);
}

void ProfileCache::clear() { m_store().remove(QString::fromLatin1(key)); }

} // namespace zendrel
