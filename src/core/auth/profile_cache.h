#pragma once

#include "core/auth/access_roles.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <optional>

namespace zendrel {

class Preferences;

// The last loaded profile, kept in the preferences store so that a crew can keep working when the
// backend cannot be reached at start. Only ever read back for the same user.
class ProfileCache {
public:
    static constexpr const char *key = "zendrel_access_profile_v1";

    // The store is looked up on every call (tests move the data folder under a running process).
    explicit ProfileCache(std::function<Preferences &()> store);
    ProfileCache();

    // Replaces whatever was cached. Throws StorageError when the store cannot be written.
    void save(const AccessProfile &profile);
    // None when nothing is cached, the entry cannot be read, or it belongs to another user.
    std::optional<AccessProfile> load(const QString &userId) const;
    void clear();

    // The entry's JSON: the profile's fields in their fixed order.
    static nlohmann::ordered_json toJson(const AccessProfile &profile);
    // Absent or null keys take their defaults; an unknown role is a worker.
    static AccessProfile fromJson(const nlohmann::ordered_json &json);

private:
    std::function<Preferences &()> m_store;
};

} // namespace zendrel
