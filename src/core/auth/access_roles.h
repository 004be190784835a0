#pragma once

#include <QString>

#include <optional>

namespace zendrel {

// Declared in this order; stored by name in the backend and in the profile cache.
enum class AppRole { administrator, office, worker };

// "administrator", "office", "worker".
QString appRoleName(AppRole role);
// "Administrador", "Oficina", "Trabajador".
QString appRoleLabel(AppRole role);
// Exact name match; a missing or unknown name is a worker, so an odd row never grants more rights.
AppRole appRoleFromName(const std::optional<QString> &name);

// The signed-in user's profile. Immutable: a changed profile is a new value.
class AccessProfile {
public:
    AccessProfile(QString userId, QString username, AppRole role, std::optional<QString> crewId,
                  std::optional<QString> crewCode, bool active = true, bool blockedByAdministrator = false,
                  bool mustChangePassword = false)
        : m_userId(std::move(userId)), m_username(std::move(username)), m_role(role), m_crewId(std::move(crewId)),
          m_crewCode(std::move(crewCode)), m_active(active), m_blockedByAdministrator(blockedByAdministrator),
          m_mustChangePassword(mustChangePassword)
    {
    }

    const QString &userId() const { return m_userId; }
    const QString &username() const { return m_username; }
    AppRole role() const { return m_role; }
    const std::optional<QString> &crewId() const { return m_crewId; }
    const std::optional<QString> &crewCode() const { return m_crewCode; }
    bool active() const { return m_active; }
    bool blockedByAdministrator() const { return m_blockedByAdministrator; }
    bool mustChangePassword() const { return m_mustChangePassword; }

    bool isWorker() const { return m_role == AppRole::worker; }
    // Office users and administrators see the office screens.
    bool isOfficeOrAdministrator() const { return m_role != AppRole::worker; }

    friend bool operator==(const AccessProfile &, const AccessProfile &) = default;

private:
    QString m_userId;
    QString m_username;
    AppRole m_role;
    std::optional<QString> m_crewId;
    std::optional<QString> m_crewCode;
    bool m_active;
    bool m_blockedByAdministrator;
    bool m_mustChangePassword;
};

} // namespace zendrel
