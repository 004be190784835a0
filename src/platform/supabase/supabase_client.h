#pragma once

#include "platform/supabase/functions_client.h"
#include "platform/supabase/http_exchange.h"
#include "platform/supabase/postgrest_query.h"
#include "platform/supabase/session_store.h"
#include "platform/supabase/storage_bucket.h"
#include "platform/supabase/supabase_auth.h"

#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace zendrel {

class RealtimeChannel;
class RealtimeClient;

struct SupabaseClientOptions {
    QString url;          // the project's base URL
    QString key;          // the publishable key, sent as `apikey` with every request
    QString extraCaFile;  // a development build's extra certificate authority; empty in release
    // Where the session is kept across restarts; null: the operating system's credential store.
    std::shared_ptr<SessionStore> sessionStore;
    // The technical log: background failures and the one-time note about a missing credential
    // store. Null: the logging category "zendrel.backend". Never given a token.
    std::function<void(const QString &)> log;
    std::chrono::milliseconds requestTimeout{30000};
    // The session is renewed this long before it expires (at most half its lifetime).
    std::chrono::seconds refreshMargin{120};
    bool autoRefresh = true;
    std::chrono::milliseconds heartbeatInterval{25000};
};

// The application's one client of its Supabase project: authentication and session, PostgREST
// tables and functions, storage, server functions and realtime, over one network manager that
// every download of the application shares.
class SupabaseClient : public QObject {
    Q_OBJECT
public:
    explicit SupabaseClient(SupabaseClientOptions options, QObject *parent = nullptr);
    ~SupabaseClient() override;

    // Restores the stored session (renewing it when it is about to expire) and then reports
    // InitialSession, with or without a session. Never fails: a store or network problem is
    // logged and the session kept as it was stored.
    QCoro::Task<> initialize();

    // Aborts every request and closes realtime; awaiting callers fail with NetworkError.
    void shutdown();

    SupabaseAuth &auth() { return *m_auth; }
    const SupabaseAuth &auth() const { return *m_auth; }
    PostgrestQuery from(const QString &table);
    // Calls a database function with named arguments; void functions give null.
    QCoro::Task<nlohmann::ordered_json> rpc(QString name, nlohmann::ordered_json args = nlohmann::ordered_json::object(),
                                            std::chrono::milliseconds timeout = {});
    StorageBucket storage(const QString &bucket);
    FunctionsClient functions();

    // A realtime channel named `name`, owned by the client until removeChannel().
    RealtimeChannel *channel(const QString &name);
    void removeChannel(RealtimeChannel *channel);

    // The application's network manager, with the build's certificate settings.
    QNetworkAccessManager *networkAccessManager() const;

    // The request every part goes through: adds apikey and the access token, renews an
    // expired token once when the server refuses it, enforces the time limit.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    QUrl endpoint(const QString &path) const;
    const SupabaseClientOptions &options() const { return m_options; }
    void log(const QString &message) const;
    const QList<QSslCertificate> &extraCertificates() const { return m_extraCa; }

private:
    QNetworkRequest networkRequest(const HttpRequest &request, const QString &token) const;
    std::chrono::milliseconds limitOf(const HttpRequest &request) const;

    SupabaseClientOptions m_options;
    QUrl m_base;
    QList<QSslCertificate> m_extraCa;
    QPointer<QNetworkAccessManager> m_network;
    SupabaseAuth *m_auth = nullptr;
    RealtimeClient *m_realtime = nullptr;
    bool m_closed = false;
};

} // namespace zendrel
