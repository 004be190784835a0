/*
 * Keeps the signed-in session. restore reads it from the SessionStore at start; sign-in and
 * refresh replace it through adopt; sign-out or a rejected refresh token end it through drop. Both
 * adopt and drop write the store through one ordered persist queue and reset the single-shot
 * refresh timer. Every renewal goes through sharedRefresh, which runs at most one runRefresh at a
 * time and lets all callers await its Flight. SupabaseClient::send asks accessTokenForRequest
 * before each request and tokenAfterRejection after an expired-token answer; each coroutine checks
 * its QPointer after every await, since this object can be destroyed meanwhile.
 */
#include "platform/supabase/supabase_auth.h"

#include "common/errors.h"
#include "common/timeout.h"
#include "platform/supabase/backend_errors.h"
#include "platform/supabase/session_store.h"
#include "platform/supabase/supabase_client.h"

#include <QCoro/QCoroSignal>

#include <QDateTime>
#include <QUrlQuery>

#include <algorithm>

namespace zendrel {

using Json = nlohmann::ordered_json;

namespace {

// Sent as X-Supabase-Api-Version on every Auth request built here.
constexpr const char *kApiVersion = "2024-01-01";
// A renewal that failed for want of a network is tried again after this long.
constexpr std::chrono::seconds kRetryAfter{10};

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

AuthError noSession() { return AuthError(QStringLiteral("Sesión no iniciada")); }

NetworkError closed() { return NetworkError(QStringLiteral("La conexión con el servidor está cerrada.")); }

} // namespace

SupabaseAuth::SupabaseAuth(SupabaseClient *client, std::shared_ptr<SessionStore> store)
    : QObject(client), m_client(client), m_store(std::move(store))
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SupabaseAuth::onRefreshTimer);
}

// While restore runs, events are suppressed; restore emits InitialSession itself at the end, so
// listeners see that event first.
void SupabaseAuth::notify(Event event)
{
    if (!m_restoring)
        emit authStateChanged(event);
}

// The margin is refreshMargin, taken as seconds, but never more than half the token's lifetime.
// Example: margin 60 and expires_in 100 give a margin of 50, so a token with 50 s or less left
// needs renewal.
bool SupabaseAuth::needsRefresh(const Session &session) const
{
    qint64 margin = m_client->options().refreshMargin.count();
    if (session.expiresIn > 0)
        margin = std::min(margin, session.expiresIn / 2);
    return session.expiresAt - nowSeconds() <= margin;
}

// The timer fires margin seconds before expiry, at once if that moment has passed, and at most 24
// hours ahead; firing early simply renews early. Example: expires_at = now+3600, expires_in 3600
// and margin 60 give 3540 s.
void SupabaseAuth::scheduleRefresh()
{
    m_refreshTimer.stop();
    if (!m_session || !m_client->options().autoRefresh)
        return;
    qint64 margin = m_client->options().refreshMargin.count();
    if (m_session->expiresIn > 0)
        margin = std::min(margin, m_session->expiresIn / 2);
    const qint64 inSeconds = std::max<qint64>(0, m_session->expiresAt - margin - nowSeconds());
    m_refreshTimer.start(std::chrono::milliseconds(std::min<qint64>(inSeconds * 1000, 24LL * 3600 * 1000)));
}

// The renewal runs detached and failures are only logged. A rejected token has already called
// drop, and a success has restarted the timer through adopt. The retry therefore applies only when
// the session still exists and no timer is running, which is the network-failure case.
void SupabaseAuth::onRefreshTimer()
{
    if (!m_session)
        return;
    QPointer<SupabaseAuth> self(this);
    startDetached(sharedRefresh(), [self](std::exception_ptr error) {
        if (!self)
            return;
        self->m_client->log(QStringLiteral("No se pudo renovar la sesión: %1").arg(errorText(error)));
        // Signed out on a rejected token; otherwise try again while the session lasts.
        if (self->m_session && !self->m_refreshTimer.isActive() && self->m_client->options().autoRefresh)
            self->m_refreshTimer.start(kRetryAfter);
    });
}

// The session is set before it is stored, scheduled and announced, so a handler of
// authStateChanged already sees the new session.
void SupabaseAuth::adopt(Session session, Event event)
{
    m_session = std::move(session);
    persist(m_session->toStored());
    scheduleRefresh();
    notify(event);
}

// The store is cleared in every case, but SignedOut is reported only when a session existed.
void SupabaseAuth::drop()
{
    const bool had = m_session.has_value();
    m_session.reset();
    m_refreshTimer.stop();
    persist(std::nullopt);
    if (had)
        notify(Event::SignedOut);
}

// Only the latest wanted state is kept. If a write is already running, runPersist's loop takes
// this value after the current write, so writes never overlap and the store ends at the last
// value. runPersist is started without being awaited.
void SupabaseAuth::persist(std::optional<QByteArray> value)
{
    m_pendingStore = std::move(value);
    if (!m_persisting)
        runPersist();
}

// The shared_ptr copy keeps the store alive while a save or clear is pending, even if this object
// is destroyed.
QCoro::Task<> SupabaseAuth::runPersist()
{
    QPointer<SupabaseAuth> self(this);
    auto store = m_store;
    m_persisting = true;
    while (self && m_pendingStore) {
        // The outer optional is "something to write"; an empty inner value means clear the store.
        std::optional<QByteArray> value = std::move(*m_pendingStore);
        m_pendingStore.reset();
        QString failure;
        try {
            if (value)
                co_await store->save(std::move(*value));
            else
                co_await store->clear();
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
        // After destruction no member may be touched, so the loop ends here.
        if (!self)
            co_return;
        if (!failure.isEmpty())
            m_client->log(QStringLiteral("No se pudo guardar la sesión: %1").arg(failure));
    }
    if (self)
        m_persisting = false;
}

// Reads the store once at start. A session loaded here is kept only if none was set during the
// load, for example by a sign-in. If it is due for renewal, the renewal is awaited: a rejected
// refresh token drops it (silently, since m_restoring is set), while a network failure keeps it.
// Every path that survives destruction ends by emitting InitialSession.
QCoro::Task<> SupabaseAuth::restore()
{
    QPointer<SupabaseAuth> self(this);
    auto store = m_store;
    m_restoring = true;
    std::optional<QByteArray> stored;
    try {
        stored = co_await store->load();
    } catch (const std::exception &e) {
        if (self)
            m_client->log(QStringLiteral("No se pudo leer la sesión guardada: %1").arg(errorText(e)));
    }
    if (!self)
        co_return;
    std::optional<Session> session = stored ? Session::fromStored(*stored, nowSeconds()) : std::nullopt;
    // Stored bytes that do not form a complete session are cleared so they are not read again at
    // the next start.
    if (stored && !session)
        persist(std::nullopt);
    if (session && !m_session) {
        m_session = std::move(session);
        if (needsRefresh(*m_session)) {
            QString failure;
            try {
                // runRefresh calls drop itself when the token is rejected; the catches here only
                // turn the outcome into a log line.
                co_await sharedRefresh();
            } catch (const AuthError &e) {
                failure = QStringLiteral("la sesión guardada ya no es válida (%1)").arg(e.message());
            } catch (const std::exception &e) {
                // Offline start: keep the stored session; requests renew it once the server answers.
                failure = QStringLiteral("la sesión guardada no se pudo renovar (%1)").arg(errorText(e));
            }
            if (!self)
                co_return;
            if (!failure.isEmpty())
                m_client->log(QStringLiteral("Inicio: %1").arg(failure));
        }
        scheduleRefresh();
    }
    m_restoring = false;
    // Emitted directly, after m_restoring is cleared, as the single event that reports the startup
    // state, signed in or not.
    emit authStateChanged(Event::InitialSession);
}

// The project key serves as bearer and withSession is false, since no user token exists yet; the
// credentials travel in the JSON body. On success the session is adopted (stored, scheduled,
// SignedIn) and a copy is returned.
QCoro::Task<Session> SupabaseAuth::signInWithPassword(QString email, QString password)
{
    QPointer<SupabaseAuth> self(this);
    HttpRequest request;
    request.method = "POST";
    QUrl url = m_client->endpoint(QStringLiteral("/auth/v1/token"));
    url.setQuery(QStringLiteral("grant_type=password"));
    request.url = url;
    request.withSession = false;
    request.headers = {{"Authorization", "Bearer " + m_client->options().key.toUtf8()},
                       {"X-Supabase-Api-Version", kApiVersion},
                       {"Content-Type", "application/json;charset=UTF-8"}};
    Json body = {{"email", email.toStdString()},
                 {"password", password.toStdString()},
                 {"gotrue_meta_security", Json::object()}};
    request.body = QByteArray::fromStdString(body.dump());
    const HttpResponse response = co_await m_client->send(std::move(request));
    if (!self)
        throw closed();
    if (!response.ok())
        throw authError(response);
    Session session = Session::fromJson(parseJsonBody(response), nowSeconds());
    adopt(session, Event::SignedIn);
    co_return session;
}

// Returns at once and emits nothing when signed out. scope=local limits the server-side logout to
// this session, and the 10-second timeout bounds how long sign-out can wait.
QCoro::Task<> SupabaseAuth::signOut()
{
    QPointer<SupabaseAuth> self(this);
    if (!m_session)
        co_return;
    HttpRequest request;
    request.method = "POST";
    QUrl url = m_client->endpoint(QStringLiteral("/auth/v1/logout"));
    url.setQuery(QStringLiteral("scope=local"));
    request.url = url;
    request.headers = {{"X-Supabase-Api-Version", kApiVersion}};
    request.timeout = std::chrono::seconds(10);
    QString failure;
    try {
        const HttpResponse response = co_await m_client->send(std::move(request));
        // 401, 403 and 404 mean the server already forgot the session.
        if (!response.ok() && response.status != 401 && response.status != 403 && response.status != 404)
            failure = authError(response).message();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    // Signing out never waits for the network: the session ends here whatever the server said.
    if (!failure.isEmpty())
        m_client->log(QStringLiteral("El servidor no confirmó el cierre de sesión: %1").arg(failure));
    drop();
}

QCoro::Task<Json> SupabaseAuth::updatePassword(QString newPassword)
{
    QPointer<SupabaseAuth> self(this);
    if (!m_session)
        throw noSession();
    HttpRequest request;
    request.method = "PUT";
    request.url = m_client->endpoint(QStringLiteral("/auth/v1/user"));
    request.headers = {{"X-Supabase-Api-Version", kApiVersion}, {"Content-Type", "application/json;charset=UTF-8"}};
    request.body = QByteArray::fromStdString(Json{{"password", newPassword.toStdString()}}.dump());
    const HttpResponse response = co_await m_client->send(std::move(request));
    if (!self)
        throw closed();
    if (!response.ok())
        throw authError(response);
    Json user = parseJsonBody(response);
    // The user is adopted into the session only if a session still exists and the answer is an
    // object; otherwise it is just returned.
    if (m_session && user.is_object()) {
        Session updated = *m_session;
        updated.user = user;
        adopt(std::move(updated), Event::UserUpdated);
    }
    co_return user;
}

QCoro::Task<Json> SupabaseAuth::getUser()
{
    QPointer<SupabaseAuth> self(this);
    if (!m_session)
        throw noSession();
    HttpRequest request;
    request.url = m_client->endpoint(QStringLiteral("/auth/v1/user"));
    request.headers = {{"X-Supabase-Api-Version", kApiVersion}};
    const HttpResponse response = co_await m_client->send(std::move(request));
    if (!self)
        throw closed();
    if (!response.ok()) {
        // Only these two codes end the session; any other failure leaves it in place and is
        // rethrown.
        AuthError error = authError(response);
        // The server no longer knows this session (signed out elsewhere, account deleted).
        if (error.code() == QLatin1String("session_not_found") || error.code() == QLatin1String("user_not_found"))
            drop();
        throw error;
    }
    co_return parseJsonBody(response);
}

QCoro::Task<Session> SupabaseAuth::refreshSession() { return sharedRefresh(); }

// Example: three requests find the token expiring and all call this. The first creates the Flight
// and starts runRefresh; the other two find m_flight set and wait on its notifier. All three then
// get the same Session or rethrow the same exception. The shared_ptr keeps the Flight alive for
// waiters after m_flight is reset.
QCoro::Task<Session> SupabaseAuth::sharedRefresh()
{
    std::shared_ptr<Flight> flight = m_flight;
    if (!flight) {
        flight = std::make_shared<Flight>();
        m_flight = flight;
        runRefresh(flight);
    }
    // If runRefresh finished without suspending, for example with no session, its signal has
    // already fired; waiting for it then would never resume, so done is checked first.
    if (!flight->done)
        co_await qCoro(&flight->notifier, &ChangeNotifier::changed);
    if (flight->error)
        std::rethrow_exception(flight->error);
    // QCoro 0.8 moves from an lvalue given to co_return: hand it a copy.
    Session result = *flight->result;
    co_return result;
}

QCoro::Task<> SupabaseAuth::runRefresh(std::shared_ptr<Flight> flight)
{
    QPointer<SupabaseAuth> self(this);
    try {
        if (!m_session)
            throw noSession();
        // Copied before the await so the answer can be matched against the session it was sent
        // for.
        const QString refreshToken = m_session->refreshToken;
        HttpRequest request;
        request.method = "POST";
        QUrl url = m_client->endpoint(QStringLiteral("/auth/v1/token"));
        url.setQuery(QStringLiteral("grant_type=refresh_token"));
        request.url = url;
        request.withSession = false;
        request.headers = {{"Authorization", "Bearer " + m_client->options().key.toUtf8()},
                           {"X-Supabase-Api-Version", kApiVersion},
                           {"Content-Type", "application/json;charset=UTF-8"}};
        request.body = QByteArray::fromStdString(Json{{"refresh_token", refreshToken.toStdString()}}.dump());
        const HttpResponse response = co_await m_client->send(std::move(request));
        if (!self)
            throw closed();
        // Signed out or signed in anew meanwhile: this answer belongs to a session that is gone.
        if (!m_session || m_session->refreshToken != refreshToken)
            throw noSession();
        if (response.ok()) {
            Session session = Session::fromJson(parseJsonBody(response), nowSeconds());
            adopt(session, Event::TokenRefreshed);
            flight->result = std::move(session);
        } else {
            AuthError error = authError(response);
            const int s = response.status;
            // Server errors, timeouts (408), conflicts (409) and rate limits (429) become
            // BackendError rather than AuthError, so callers keep the session. Example: 503 keeps
            // it, while 400 drops it and raises AuthError.
            const bool retryable = s >= 500 || s == 408 || s == 409 || s == 429;
            if (retryable)
                throw BackendError(error.message(), s, error.code());
            // The server rejected the refresh token: the session is over.
            drop();
            throw error;
        }
    } catch (...) {
        // Every failure, including closed() and noSession(), is stored for the waiters rather than
        // thrown, because runRefresh itself is not awaited.
        flight->error = std::current_exception();
    }
    // done is set and m_flight is cleared before the signal. A caller arriving after that starts a
    // new renewal, and one holding this Flight skips the wait.
    flight->done = true;
    if (self && m_flight == flight)
        m_flight.reset();
    emit flight->notifier.changed();
}

// Returns "" when signed out, and the current token while it is not within the margin. Otherwise
// it waits for the shared renewal.
QCoro::Task<QString> SupabaseAuth::accessTokenForRequest()
{
    QPointer<SupabaseAuth> self(this);
    if (!m_session)
        co_return QString();
    if (!needsRefresh(*m_session))
        co_return QString(m_session->accessToken);
    std::exception_ptr failure;
    try {
        const Session fresh = co_await sharedRefresh();
        co_return QString(fresh.accessToken);
    } catch (const AuthError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // Renewal failed for want of a network: a token that is still valid still serves.
    if (self && m_session && m_session->expiresAt > nowSeconds())
        co_return QString(m_session->accessToken);
    std::rethrow_exception(failure);
}

// Returns "" when signed out, so send keeps the original answer. A failed renewal propagates to
// send's caller.
QCoro::Task<QString> SupabaseAuth::tokenAfterRejection(QString rejected)
{
    if (!m_session)
        co_return QString();
    if (m_session->accessToken != rejected)
        co_return QString(m_session->accessToken);  // renewed meanwhile by someone else
    const Session fresh = co_await sharedRefresh();
    co_return QString(fresh.accessToken);
}

} // namespace zendrel
