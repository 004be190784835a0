#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

namespace zendrel {

class RealtimeChannel;
class SupabaseClient;

// The realtime socket (Phoenix protocol, vsn 2.0.0) shared by every channel: heartbeats, and
// reconnection with back-off after a drop, after which the wanted channels join again.
class RealtimeClient : public QObject {
    Q_OBJECT
public:
    explicit RealtimeClient(SupabaseClient *client);
    ~RealtimeClient() override;

    RealtimeChannel *channel(const QString &name);
    void removeChannel(RealtimeChannel *channel);
    void close();

    // For the channels: make sure the socket is (being) opened, and send frames.
    void ensureConnected();
    bool isConnected() const;
    QString push(const QString &joinRef, const QString &topic, const QString &event, const nlohmann::ordered_json &payload);
    void join(RealtimeChannel *channel);

private:
    static QCoro::Task<> doJoin(QPointer<RealtimeClient> self, QPointer<RealtimeChannel> channel);
    void onConnected();
    void onDisconnected();
    void onText(const QString &text);
    void onHeartbeat();
    void onTokenChanged();
    void scheduleReconnect();
    QUrl socketUrl() const;

    SupabaseClient *m_client;
    QWebSocket m_socket;
    QTimer m_heartbeat;
    QTimer m_reconnect;
    QList<RealtimeChannel *> m_channels;
    QString m_pendingHeartbeat;
    quint64 m_ref = 0;
    int m_attempt = 0;
    bool m_closing = false;
};

} // namespace zendrel
