#pragma once

#include "platform/supabase/change_notifier.h"
#include "platform/supabase/session.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>

namespace zendrel {

class SessionStore;
class SupabaseClient;

// Password sign-in and the session: kept in the session store, renewed ahead of expiry and
// after a refusal of an expired token (one renewal at a time, shared by everyone waiting for
// it), ended when the server rejects the refresh token.
class SupabaseAuth : public QObject {
    Q_OBJECT
public:
    enum class Event { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated };
    Q_ENUM(Event)

    const std::optional<Session> &session() const { return m_session; }
    bool isSignedIn() const { return m_session.has_value(); }
    QString userId() const { return m_session ? m_session->userId() : QString(); }

    // Signs in with e-mail and password; AuthError for wrong credentials.
    QCoro::Task<Session> signInWithPassword(QString email, QString password);
    // Ends this device's session on the server when it can and always here; reports SignedOut.
    QCoro::Task<> signOut();
    // Sets the signed-in user's password; returns the user and reports UserUpdated.
    QCoro::Task<nlohmann::ordered_json> updatePassword(QString newPassword);
    // The signed-in user as the server has it now.
    QCoro::Task<nlohmann::ordered_json> getUser();
    // Renews the session now (or joins the renewal under way). A rejected refresh token ends
    // the session (SignedOut) and raises AuthError; a network failure keeps it.
    QCoro::Task<Session> refreshSession();

signals:
    void authStateChanged(zendrel::SupabaseAuth::Event event);

private:
    friend class SupabaseClient;
    friend class RealtimeClient;
    struct Flight {
        ChangeNotifier notifier;
        std::optional<Session> result;
        std::exception_ptr error;
        bool done = false;
    };

    SupabaseAuth(SupabaseClient *client, std::shared_ptr<SessionStore> store);

    QCoro::Task<> restore();
    // The token for a request: "" when signed out, renewed first when about to expire.
    QCoro::Task<QString> accessTokenForRequest();
    // After the server refused `rejected` as expired: a fresh token, or "" when signed out.
    QCoro::Task<QString> tokenAfterRejection(QString rejected);

    QCoro::Task<Session> sharedRefresh();
    QCoro::Task<> runRefresh(std::shared_ptr<Flight> flight);
    void adopt(Session session, Event event);
    void drop();
    void notify(Event event);
    bool needsRefresh(const Session &session) const;
    void scheduleRefresh();
    void onRefreshTimer();
    void persist(std::optional<QByteArray> value);
    QCoro::Task<> runPersist();

    SupabaseClient *m_client;
    std::shared_ptr<SessionStore> m_store;
    std::optional<Session> m_session;
    std::shared_ptr<Flight> m_flight;
    QTimer m_refreshTimer;
    bool m_restoring = false;
    // The state the store should reach, written by one coroutine at a time in order.
    std::optional<std::optional<QByteArray>> m_pendingStore;
    bool m_persisting = false;
};

} // namespace zendrel
