#pragma once

#include "core/auth/access_roles.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

namespace zendrel {

class ProfileCache;
class SupabaseClient;

// The time limits of access. The shipped values are these; tests shorten them.
struct AuthLimits {
    std::chrono::milliseconds signIn{20000};
    std::chrono::milliseconds profileQuery{15000};
    std::chrono::milliseconds cacheRead{3000};
    std::chrono::milliseconds profileLoad{20000};
    // The access gate's own limit around the whole profile load.
    std::chrono::milliseconds gate{22000};
};

// Sign-in, the signed-in user's profile and sign-out over the application's backend client.
class AuthService {
public:
    AuthService(std::shared_ptr<SupabaseClient> client, std::shared_ptr<ProfileCache> cache, QString loginEmailDomain,
                AuthLimits limits = {});

    // Password sign-in of the account the login names. AuthError for wrong credentials,
    // TimeoutError when the backend does not answer in time.
    QCoro::Task<> signIn(QString login, QString password);

    // The signed-in user's profile from the backend, cached for offline starts. When the backend
    // cannot answer, the cached profile of the same user stands in; an authentication error
    // (no session, a deactivated account) never falls back to it.
    QCoro::Task<AccessProfile> loadCurrentProfile();

    // Clears the cached profile, then ends the session; the access gate follows the client's event.
    QCoro::Task<> signOut();

    // The account's e-mail for what a crew types at sign-in: "GRUPO-03" and " grupo 03 " are
    // both grupo-03@<domain>; an address is only trimmed and lower-cased.
    QString loginToEmailValue(const QString &login) const;
    static QString loginToEmailValue(const QString &login, const QString &domain);

    // A `profiles` row (with its embedded `crews`) as the profile of the session's user.
    static AccessProfile profileFromRow(const nlohmann::ordered_json &row, const QString &userId, const QString &email);

    const AuthLimits &limits() const { return m_limits; }
    SupabaseClient &client() const { return *m_client; }
    const std::shared_ptr<SupabaseClient> &sharedClient() const { return m_client; }

private:
    QCoro::Task<AccessProfile> loadProfileSteps();
    QCoro::Task<AccessProfile> queryProfile(QString userId, QString email);

    std::shared_ptr<SupabaseClient> m_client;
    std::shared_ptr<ProfileCache> m_cache;
    QString m_loginEmailDomain;
    AuthLimits m_limits;
};

} // namespace zendrel
