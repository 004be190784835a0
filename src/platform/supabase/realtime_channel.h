#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>

namespace zendrel {

class ChangeNotifier;
class RealtimeClient;

// One change of a table row as the realtime service reports it.
struct PostgresChange {
    QString eventType;  // "INSERT", "UPDATE" or "DELETE"
    QString schema;
    QString table;
    QString commitTimestamp;
    nlohmann::ordered_json newRecord = nlohmann::ordered_json::object();  // empty for DELETE
    nlohmann::ordered_json oldRecord = nlohmann::ordered_json::object();  // the key unless replica identity full
    nlohmann::ordered_json errors;
};

// Which changes a listener wants: event "*", "INSERT", "UPDATE" or "DELETE"; an optional
// PostgREST-style filter such as "crew_id=eq.5".
struct PostgresChangesFilter {
    QString event = QStringLiteral("*");
    QString schema = QStringLiteral("public");
    QString table;
    QString filter;
};

// A realtime channel with postgres-changes listeners. It rejoins by itself after the socket
// drops, and sends a renewed access token to the server.
class RealtimeChannel : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Joining, Joined, Errored };
    Q_ENUM(State)

    // Listeners are added before subscribe(). The callback runs on this thread for every
    // matching change while `context` lives.
    void onPostgresChanges(PostgresChangesFilter filter, QObject *context,
                           std::function<void(const PostgresChange &)> callback);

    // Joins the channel and waits for the server's answer. A refusal raises BackendError with
    // its reason, no answer within `limit` TimeoutError; either way the channel keeps trying to
    // join whenever the socket (re)connects, until it is removed.
    QCoro::Task<> subscribe(std::chrono::milliseconds limit = std::chrono::seconds(10));

    QString name() const { return m_name; }
    QString topic() const { return QStringLiteral("realtime:") + m_name; }
    State state() const { return m_state; }
    QString lastError() const { return m_lastError; }

signals:
    void stateChanged(zendrel::RealtimeChannel::State state);
    void postgresChange(const zendrel::PostgresChange &change);

private:
    friend class RealtimeClient;
    struct Listener {
        PostgresChangesFilter filter;
        QPointer<QObject> context;
        std::function<void(const PostgresChange &)> callback;
        qint64 serverId = -1;
    };

    RealtimeChannel(RealtimeClient *client, QString name);
    ~RealtimeChannel() override;
    static QCoro::Task<> awaitJoin(QPointer<RealtimeChannel> channel, std::shared_ptr<ChangeNotifier> notifier,
                                   std::chrono::milliseconds limit);

    nlohmann::ordered_json joinConfig() const;
    void setState(State state);
    void handleJoinReply(const nlohmann::ordered_json &payload);
    void handleChange(const nlohmann::ordered_json &payload);

    RealtimeClient *m_client;
    QString m_name;
    QList<Listener> m_listeners;
    State m_state = State::Closed;
    bool m_wanted = false;
    QString m_joinRef;
    QString m_lastError;
    std::shared_ptr<ChangeNotifier> m_notifier;
};

} // namespace zendrel

Q_DECLARE_METATYPE(zendrel::PostgresChange)
