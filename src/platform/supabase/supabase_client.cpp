/*
 * Owns the network access manager, the Auth part and the realtime socket, and is the one path by
 * which requests reach the server. send adds the apikey and, when asked, the session's bearer
 * token, runs the exchange with a timeout, and resends once with a renewed token after an
 * expired-token answer. Construction normalises the base URL and supplies a logger and a
 * KeychainSessionStore when none is given; initialize must be awaited to restore a saved session.
 * After shutdown, every send throws NetworkError.
 */
#include "platform/supabase/supabase_client.h"

#include "common/errors.h"
#include "platform/supabase/backend_errors.h"
#include "platform/supabase/keychain_session_store.h"
#include "platform/supabase/realtime_channel.h"
#include "platform/supabase/realtime_client.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslConfiguration>

namespace zendrel {

Q_LOGGING_CATEGORY(lcBackend, "zendrel.backend")

namespace {

// Applies the build's extra certificate authority to every request made through the manager,
// including those of code that only knows it as a QNetworkAccessManager (image downloads).
class ClientNetworkAccessManager : public QNetworkAccessManager {
public:
    explicit ClientNetworkAccessManager(QList<QSslCertificate> extraCa) : m_extraCa(std::move(extraCa)) {}

protected:
    // The request is copied only when extra CAs exist. They are added to the request's existing CA
    // set rather than replacing it.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        if (m_extraCa.isEmpty())
            return QNetworkAccessManager::createRequest(op, original, data);
        QNetworkRequest request(original);
        QSslConfiguration ssl = request.sslConfiguration();
        ssl.addCaCertificates(m_extraCa);
        request.setSslConfiguration(ssl);
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    QList<QSslCertificate> m_extraCa;
};

QString storeKeyFor(const QUrl &base)
{
    QString host = base.host();
    if (base.port() > 0)
        host += QLatin1Char('-') + QString::number(base.port());
    return QStringLiteral("sb-%1-auth-token").arg(host);
}

NetworkError closed() { return NetworkError(QStringLiteral("La conexión con el servidor está cerrada.")); }

} // namespace

SupabaseClient::SupabaseClient(SupabaseClientOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    while (m_options.url.endsWith(QLatin1Char('/')))
        m_options.url.chop(1);
    m_base = QUrl(m_options.url);
    if (!m_options.log) {
        m_options.log = [](const QString &message) { qCWarning(lcBackend).noquote() << message; };
    }
    if (!m_options.extraCaFile.isEmpty()) {
        m_extraCa = QSslCertificate::fromPath(m_options.extraCaFile, QSsl::Pem);
        // A file that yields no certificate is only logged; requests go on with the default CAs.
        if (m_extraCa.isEmpty())
            log(QStringLiteral("No se pudo leer la autoridad de certificación adicional %1.").arg(m_options.extraCaFile));
    }
    // Created without a Qt parent; it is released through deleteLater in shutdown.
    m_network = new ClientNetworkAccessManager(m_extraCa);
    if (!m_options.sessionStore) {
        m_options.sessionStore =
            std::make_shared<KeychainSessionStore>(QStringLiteral("Zendrel"), storeKeyFor(m_base), m_options.log);
    }
    m_auth = new SupabaseAuth(this, m_options.sessionStore);
    m_realtime = new RealtimeClient(this);
}

SupabaseClient::~SupabaseClient() { shutdown(); }

// Runs once, and the destructor calls it too. Renewal and realtime are stopped first, then pending
// replies are aborted.
void SupabaseClient::shutdown()
{
    if (m_closed)
        return;
    m_closed = true;
    m_auth->m_refreshTimer.stop();
    m_realtime->close();
    if (m_network) {
        // Aborting resumes every awaiting coroutine; deleting first would leave them hanging.
        const auto replies = m_network->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies)
            reply->abort();
        m_network->deleteLater();
    }
}

QCoro::Task<> SupabaseClient::initialize() { return m_auth->restore(); }

PostgrestQuery SupabaseClient::from(const QString &table) { return PostgrestQuery(QPointer<SupabaseClient>(this), table); }

StorageBucket SupabaseClient::storage(const QString &bucket) { return StorageBucket(QPointer<SupabaseClient>(this), bucket); }

FunctionsClient SupabaseClient::functions() { return FunctionsClient(QPointer<SupabaseClient>(this)); }

RealtimeChannel *SupabaseClient::channel(const QString &name) { return m_realtime->channel(name); }

void SupabaseClient::removeChannel(RealtimeChannel *channel) { m_realtime->removeChannel(channel); }

QNetworkAccessManager *SupabaseClient::networkAccessManager() const { return m_network; }

QUrl SupabaseClient::endpoint(const QString &path) const
{
    QUrl url = m_base;
    url.setPath(m_base.path() + path);
    return url;
}

void SupabaseClient::log(const QString &message) const
{
    if (m_options.log)
        m_options.log(message);
}

std::chrono::milliseconds SupabaseClient::limitOf(const HttpRequest &request) const
{
    // A timeout of zero or less means the client's default requestTimeout.
    return request.timeout.count() > 0 ? request.timeout : m_options.requestTimeout;
}

QNetworkRequest SupabaseClient::networkRequest(const HttpRequest &request, const QString &token) const
{
    QNetworkRequest out(request.url);
    out.setRawHeader("apikey", m_options.key.toUtf8());
    out.setRawHeader("X-Client-Info", "zendrel-qt/1");
    bool hasAuthorization = false;
    // Caller headers are set after the defaults and can override them. An explicit Authorization
    // header, as Auth's token requests set with the project key, keeps the session token out.
    for (const auto &[name, value] : request.headers) {
        out.setRawHeader(name, value);
        hasAuthorization = hasAuthorization || name.compare("Authorization", Qt::CaseInsensitive) == 0;
    }
    if (!hasAuthorization && !token.isEmpty())
        out.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return out;
}

QCoro::Task<HttpResponse> SupabaseClient::send(HttpRequest request)
{
    QPointer<SupabaseClient> self(this);
    if (m_closed)
        throw closed();
    QString token;
    if (request.withSession) {
        token = co_await m_auth->accessTokenForRequest();
        if (!self || m_closed)
            throw closed();
    }
    HttpResponse response = co_await exchange(m_network, networkRequest(request, token), request.method, request.body,
                                              limitOf(request));
    if (!self || m_closed)
        throw closed();
    // Without a session token there is nothing to renew, so every answer is returned as is.
    if (token.isEmpty() || !isExpiredTokenAnswer(response))
        co_return response;
    // The server found the token expired (a clock ahead of ours, a sleep): renew once and resend.
    const QString fresh = co_await m_auth->tokenAfterRejection(token);
    if (!self || m_closed)
        throw closed();
    // An empty token means signed out meanwhile, and the same token means no renewal happened. In
    // both cases the original answer is returned, so a request is resent at most once.
    if (fresh.isEmpty() || fresh == token)
        co_return response;
    co_return co_await exchange(m_network, networkRequest(request, fresh), request.method, request.body,
                                limitOf(request));
}

QCoro::Task<nlohmann::ordered_json> SupabaseClient::rpc(QString name, nlohmann::ordered_json args,
                                                        std::chrono::milliseconds timeout)
{
    // The name goes into the URL path unencoded, so only identifiers are accepted. "get_items"
    // passes; "a/b" or "x;y" throw InvalidArgument before any request.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        throw InvalidArgument(QStringLiteral("Nombre de función no válido: %1").arg(name));
    HttpRequest request;
    request.method = "POST";
    request.url = endpoint(QStringLiteral("/rest/v1/rpc/") + name);
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    // A null args is sent as "{}".
    request.body = QByteArray::fromStdString((args.is_null() ? nlohmann::ordered_json::object() : args).dump());
    request.timeout = timeout;
    const HttpResponse response = co_await send(std::move(request));
    if (!response.ok())
        throw postgrestError(response);
    co_return parseJsonBody(response);
}

} // namespace zendrel
