/*
 * Sign-in turns what a crew types into an account e-mail and races the password call against a
 * limit. Loading the profile queries the backend and caches the result. When the backend cannot
 * answer, it falls back to the cached profile of the session's user, but never after an
 * authentication failure. A deactivated row signs the user out before failing. Sign-out clears the
 * cache before ending the session.
 */
#include "core/auth/auth_service.h"

#include "common/errors.h"
#include "common/failures.h"
#include "common/json_fields.h"
#include "common/timeout.h"
#include "core/auth/profile_cache.h"
#include "platform/supabase/supabase_client.h"

#include <QRegularExpression>

namespace zendrel {

namespace {

using Json = nlohmann::ordered_json;

// An expired or refused session is an authentication failure whichever service reports it.
bool isAuthenticationFailure(std::exception_ptr error)
{
    // The error is rethrown to sort it by type. A BackendError counts only with HTTP status 401.
    try {
        std::rethrow_exception(error);
    } catch (const AuthError &) {
        return true;
    } catch (const BackendError &e) {
        return e.status() == 401;
    } catch (...) {
        return false;
    }
}

} // namespace

AuthService::AuthService(std::shared_ptr<SupabaseClient> client, std::shared_ptr<ProfileCache> cache,
                         QString loginEmailDomain, AuthLimits limits)
    : m_client(std::move(client)), m_cache(std::move(cache)), m_loginEmailDomain(std::move(loginEmailDomain)),
      m_limits(limits)
{
}

QString AuthService::loginToEmailValue(const QString &login) const { return loginToEmailValue(login, m_loginEmailDomain); }

QString AuthService::loginToEmailValue(const QString &login, const QString &domain)
{
    const QString value = login.trimmed().toLower();
    if (value.contains(QLatin1Char('@')))
        return value;
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9-]"));
    static const QRegularExpression dashes(QStringLiteral("-{2,}"));
    QString local = value;
    // Each character outside a-z, 0-9 and '-' becomes a dash, then runs of dashes collapse. "grupo
    // 03" and "grupo--03" both give "grupo-03".
    local.replace(outside, QStringLiteral("-"));
    local.replace(dashes, QStringLiteral("-"));
    return local + QLatin1Char('@') + domain;
}

QCoro::Task<> AuthService::signIn(QString login, QString password)
{
    // The local copy keeps the client alive across the suspension. Past the limit, withTimeout
    // fails while the sign-in itself keeps running.
    const std::shared_ptr<SupabaseClient> client = m_client;
    co_await withTimeout(client->auth().signInWithPassword(loginToEmailValue(login), std::move(password)),
                         m_limits.signIn, QStringLiteral("Supabase no respondió al iniciar sesión en 20 segundos."));
}

AccessProfile AuthService::profileFromRow(const Json &row, const QString &userId, const QString &email)
{
    // The crew code comes only from an embedded crews object. A missing or non-object crews leaves
    // it empty.
    std::optional<QString> crewCode;
    const auto crews = row.find("crews");
    if (crews != row.end() && crews->is_object())
        crewCode = optionalText(*crews, "code");
    // The username falls back to the session's e-mail. A missing active flag reads as false here,
    // unlike in the cache.
    return AccessProfile(userId, optionalText(row, "username").value_or(email), appRoleFromName(optionalText(row, "role")),
                         optionalText(row, "crew_id"), crewCode, flagOr(row, "active", false), flagOr(row, "blocked_by_administrator", false),
                         flagOr(row, "must_change_password", false));
}

QCoro::Task<AccessProfile> AuthService::loadCurrentProfile()
{
    // This limit covers the query and the cache fallback together.
    co_return co_await withTimeout(loadProfileSteps(), m_limits.profileLoad,
                                   QStringLiteral("Supabase no respondió al cargar el perfil en 20 segundos."));
}

QCoro::Task<AccessProfile> AuthService::loadProfileSteps()
{
    const std::shared_ptr<SupabaseClient> client = m_client;
    const std::shared_ptr<ProfileCache> cache = m_cache;
    const std::optional<Session> &session = client->auth().session();
    // Thrown before the try, so a missing session never reaches the cache fallback.
    if (!session || session->userId().isEmpty())
        throw AuthError(QStringLiteral("Sesión no iniciada"));
    const QString userId = session->userId();
    const QString email = session->email();

    // The exception is kept and handled after the catch block because co_await cannot appear
    // inside a handler.
    std::exception_ptr failure;
    try {
        co_return co_await queryProfile(userId, email);
    } catch (...) {
        failure = std::current_exception();
    }
    // This includes the AuthError for a deactivated account, so such a user never gets the cached
    // profile.
    if (isAuthenticationFailure(failure))
        std::rethrow_exception(failure);
    // The backend could not answer: the same user's cached profile keeps the crew working.
    const std::optional<AccessProfile> cached = co_await withTimeout(
        [](std::shared_ptr<ProfileCache> c, QString id) -> QCoro::Task<std::optional<AccessProfile>> {
            // load returns nothing for a different user's entry.
            co_return c->load(id);
        }(cache, userId),
        m_limits.cacheRead, QStringLiteral("No se pudo leer el perfil guardado en este equipo."));
    // With no cached profile, the original backend failure is rethrown, not a cache result.
    if (cached)
        co_return *cached;
    std::rethrow_exception(failure);
}

QCoro::Task<AccessProfile> AuthService::queryProfile(QString userId, QString email)
{
    const std::shared_ptr<SupabaseClient> client = m_client;
    const std::shared_ptr<ProfileCache> cache = m_cache;
    // Fetches one row by id with its crew's code, bounded by the profileQuery limit.
    const Json row = co_await client->from(QStringLiteral("profiles"))
                         .select(QStringLiteral("*,crews(code)"))
                         .eq(QStringLiteral("id"), userId)
                         .single()
                         .timeout(m_limits.profileQuery)
                         .execute();
    // A missing or non-boolean active field counts as deactivated.
    if (!flagOr(row, "active", false)) {
        // Signing out first also clears the cache, so a later offline start finds nothing for this
        // user.
        co_await signOut();
        throw AuthError(QStringLiteral("Usuario desactivado por administración"));
    }
    const AccessProfile profile = profileFromRow(row, userId, email);
    try {
        cache->save(profile);
    } catch (...) {
        // The profile is loaded; only the next offline start misses it.
        recordFailure(area::app, std::current_exception(), {{"operation", "profile_cache_save"}}, QStringLiteral("warning"));
    }
    co_return profile;
}

QCoro::Task<> AuthService::signOut()
{
    const std::shared_ptr<SupabaseClient> client = m_client;
    try {
        // The cache is cleared before the session ends. A failure here is recorded at error
        // severity and not rethrown.
        m_cache->clear();
    } catch (...) {
        // The session still ends: a cached profile without a session is never read.
        recordFailure(area::app, std::current_exception(), {{"operation", "profile_cache_clear"}});
    }
    // A failure from the client's sign-out reaches the caller.
    co_await client->auth().signOut();
}

} // namespace zendrel
