/*
 * Keeps one WebSocket to the realtime service and owns the channels made through it, sending
 * five-element frames [join_ref, ref, topic, event, payload]. join() opens the socket when needed;
 * onConnected then joins every wanted channel, and onDisconnected returns them to Joining and
 * schedules a reconnect with growing delays. A heartbeat timer sends a heartbeat and aborts the
 * socket when the previous one is still unanswered. onText routes replies, changes, system errors
 * and server closes to the channel with the matching topic, and refreshed tokens are pushed to
 * joined channels.
 */
#include "platform/supabase/realtime_client.h"

#include "common/errors.h"
#include "common/timeout.h"
#include "platform/supabase/realtime_channel.h"
#include "platform/supabase/supabase_client.h"

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrlQuery>

#include <array>

namespace zendrel {

using Json = nlohmann::ordered_json;

namespace {

// Back-off between reconnection attempts, as realtime-js: 1 s, 2 s, 5 s, then every 10 s.
constexpr std::array<int, 4> kBackoffMs{1000, 2000, 5000, 10000};

} // namespace

RealtimeClient::RealtimeClient(SupabaseClient *client) : QObject(client), m_client(client)
{
    // The heartbeat interval comes from the client's options; the single-shot reconnect timer
    // calls ensureConnected.
    m_heartbeat.setInterval(client->options().heartbeatInterval);
    m_reconnect.setSingleShot(true);
    connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeClient::onHeartbeat);
    connect(&m_reconnect, &QTimer::timeout, this, &RealtimeClient::ensureConnected);
    connect(&m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(&m_socket, &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
    // Only a refreshed token or a new sign-in is sent on to joined channels.
    connect(&client->auth(), &SupabaseAuth::authStateChanged, this, [this](SupabaseAuth::Event event) {
        if (event == SupabaseAuth::Event::TokenRefreshed || event == SupabaseAuth::Event::SignedIn)
            onTokenChanged();
    });
    // Extra CA certificates are added to the default SSL set for the secure socket.
    if (!client->extraCertificates().isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(client->extraCertificates());
        m_socket.setSslConfiguration(ssl);
    }
}

RealtimeClient::~RealtimeClient() { close(); }

RealtimeChannel *RealtimeClient::channel(const QString &name)
{
    // The new channel has this client as parent and stays idle until its subscribe().
    auto *channel = new RealtimeChannel(this, name);
    m_channels.append(channel);
    return channel;
}

void RealtimeClient::removeChannel(RealtimeChannel *channel)
{
    // Null or foreign channels are ignored.
    if (!channel || !m_channels.contains(channel))
        return;
    // Cleared first so that later disconnects and close frames do not join it again.
    channel->m_wanted = false;
    if (channel->m_state == RealtimeChannel::State::Joined && isConnected())
        push(channel->m_joinRef, channel->topic(), QStringLiteral("phx_leave"), Json::object());
    m_channels.removeAll(channel);
    channel->setState(RealtimeChannel::State::Closed);
    // deleteLater lets a caller still inside one of the channel's callbacks return before the
    // channel goes.
    channel->deleteLater();
    // Nobody listens any more: no socket kept open for nothing.
    if (m_channels.isEmpty())
        close();
}

void RealtimeClient::close()
{
    // m_closing is set only while abort runs, so a disconnected signal raised during it schedules
    // no reconnect.
    m_closing = true;
    m_heartbeat.stop();
    m_reconnect.stop();
    m_pendingHeartbeat.clear();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    m_closing = false;
}

bool RealtimeClient::isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

QUrl RealtimeClient::socketUrl() const
{
    QUrl url = m_client->endpoint(QStringLiteral("/realtime/v1/websocket"));
    // http maps to ws; any other scheme maps to wss.
    url.setScheme(url.scheme() == QLatin1String("http") ? QStringLiteral("ws") : QStringLiteral("wss"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), QString::fromLatin1(QUrl::toPercentEncoding(m_client->options().key)));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("2.0.0"));
    url.setQuery(query);
    return url;
}

void RealtimeClient::ensureConnected()
{
    // A socket that is connecting, connected or closing is left alone.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    // A pending reconnect is stopped so it cannot start a second open.
    m_reconnect.stop();
    m_socket.open(QNetworkRequest(socketUrl()));
}

void RealtimeClient::onConnected()
{
    // A successful connection resets the back-off to its first step.
    m_attempt = 0;
    m_pendingHeartbeat.clear();
    m_heartbeat.start();
    const QList<RealtimeChannel *> channels = m_channels;
    for (RealtimeChannel *channel : channels) {
        if (channel->m_wanted)
            join(channel);
    }
}

void RealtimeClient::onDisconnected()
{
    m_heartbeat.stop();
    m_pendingHeartbeat.clear();
    bool wanted = false;
    const QList<RealtimeChannel *> channels = m_channels;
    for (RealtimeChannel *channel : channels) {
        if (!channel->m_wanted)
            continue;
        wanted = true;
        // Wanted channels go back to Joining so their awaiters keep waiting through the reconnect.
        channel->setState(RealtimeChannel::State::Joining);
    }
    if (wanted && !m_closing)
        scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    // The index clamps to the last step: attempt 0 waits 1000 ms, 1 waits 2000, 2 waits 5000, 3
    // and later 10000.
    const int delay = kBackoffMs[std::min<size_t>(m_attempt, kBackoffMs.size() - 1)];
    ++m_attempt;
    m_reconnect.start(delay);
}

void RealtimeClient::onHeartbeat()
{
    if (!isConnected())
        return;
    if (!m_pendingHeartbeat.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if TCP has not noticed.
        m_client->log(QStringLiteral("Tiempo real: sin respuesta al latido; se reconecta."));
        m_socket.abort();
        return;
    }
    // The ref is kept until onText sees a phx_reply with the same ref.
    m_pendingHeartbeat = push(QString(), QStringLiteral("phoenix"), QStringLiteral("heartbeat"), Json::object());
}

void RealtimeClient::onTokenChanged()
{
    const auto &session = m_client->auth().session();
    // Without a session or a connection nothing is sent; channels not yet joined get a token with
    // their join in doJoin.
    if (!session || !isConnected())
        return;
    for (RealtimeChannel *channel : std::as_const(m_channels)) {
        if (channel->m_state == RealtimeChannel::State::Joined) {
            push(channel->m_joinRef, channel->topic(), QStringLiteral("access_token"),
                 Json{{"access_token", session->accessToken.toStdString()}});
        }
    }
}

QString RealtimeClient::push(const QString &joinRef, const QString &topic, const QString &event, const Json &payload)
{
    // Each frame gets the next ref; an empty join ref is sent as null, e.g.
    // [null,"7","phoenix","heartbeat",{}].
    const QString ref = QString::number(++m_ref);
    Json frame = Json::array({joinRef.isEmpty() ? Json() : Json(joinRef.toStdString()), ref.toStdString(),
                              topic.toStdString(), event.toStdString(), payload});
    m_socket.sendTextMessage(QString::fromStdString(frame.dump()));
    return ref;
}

void RealtimeClient::join(RealtimeChannel *channel)
{
    // onConnected calls join again for every wanted channel once the socket is up.
    if (!isConnected()) {
        ensureConnected();
        return;
    }
    QPointer<RealtimeClient> self(this);
    // Failures of the detached join are only logged, and only while the client lives.
    startDetached(doJoin(self, QPointer<RealtimeChannel>(channel)), [self](std::exception_ptr error) {
        if (self)
            self->m_client->log(QStringLiteral("Tiempo real: no se pudo unir el canal: %1").arg(errorText(error)));
    });
}

QCoro::Task<> RealtimeClient::doJoin(QPointer<RealtimeClient> self, QPointer<RealtimeChannel> channel)
{
    if (!self || !channel)
        co_return;
    // A token about to expire would be refused: renew it first.
    const QString token = co_await self->m_client->auth().accessTokenForRequest();
    // The client, channel, wish or socket may have changed during the await, so all are checked
    // again.
    if (!self || !channel || !channel->m_wanted || !self->isConnected())
        co_return;
    Json payload = {{"config", channel->joinConfig()}};
    if (!token.isEmpty())
        payload["access_token"] = token.toStdString();
    payload["version"] = "zendrel-qt/1";
    // push will raise m_ref to this same value, so the join ref equals the frame's ref, which
    // onText compares replies against.
    const QString ref = QString::number(self->m_ref + 1);
    channel->m_joinRef = ref;
    self->push(ref, channel->topic(), QStringLiteral("phx_join"), payload);
}

void RealtimeClient::onText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Parsing without exceptions makes bad text a non-array value, dropped by the next check.
    const Json frame = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!frame.is_array() || frame.size() != 5)
        return;
    auto str = [](const Json &v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); };
    const QString joinRef = str(frame[0]);
    const QString ref = str(frame[1]);
    const QString topic = str(frame[2]);
    const QString event = str(frame[3]);
    const Json &payload = frame[4];
    // On the "phoenix" topic only heartbeat replies matter.
    if (topic == QLatin1String("phoenix")) {
        if (event == QLatin1String("phx_reply") && ref == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    const QList<RealtimeChannel *> channels = m_channels;  // a listener may remove a channel
    for (RealtimeChannel *channel : channels) {
        if (channel->topic() != topic)
            continue;
        // Only a reply whose ref is the channel's current join ref counts as the join answer.
        if (event == QLatin1String("phx_reply") && !ref.isEmpty() && ref == channel->m_joinRef) {
            channel->handleJoinReply(payload);
        } else if (event == QLatin1String("postgres_changes")) {
            channel->handleChange(payload);
        } else if (event == QLatin1String("system") && payload.value("status", "") == "error") {
            m_client->log(QStringLiteral("Tiempo real (%1): %2")
                              .arg(channel->name(), str(payload.value("message", Json()))));
        } else if ((event == QLatin1String("phx_error") || event == QLatin1String("phx_close"))
                   && joinRef == channel->m_joinRef && channel->m_wanted) {
            // The server ended the channel; join again, once the socket allows.
            channel->setState(RealtimeChannel::State::Joining);
            QPointer<RealtimeChannel> target(channel);
            // Rejoins after the first back-off step, if the channel still exists and is still
            // wanted.
            QTimer::singleShot(kBackoffMs[0], this, [this, target] {
                if (target && target->m_wanted)
                    join(target);
            });
        }
        // Only the first channel with this topic receives the frame.
        return;
    }
}

} // namespace zendrel
