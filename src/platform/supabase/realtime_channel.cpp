/*
 * Implements one realtime channel's side of the join handshake and of change delivery. subscribe()
 * marks the channel wanted, moves it to Joining and asks the client to join; awaitJoin then waits
 * on the shared ChangeNotifier, which setState and the destructor fire, until the channel is
 * Joined, refused, gone or out of time. The client passes the server's join reply to
 * handleJoinReply, which stores each listener's binding id. It passes each postgres_changes frame
 * to handleChange, which calls the listeners whose id and event match and then emits
 * postgresChange. joinConfig builds the listener list sent with each join.
 */
#include "platform/supabase/realtime_channel.h"

#include "common/errors.h"
#include "platform/supabase/change_notifier.h"
#include "platform/supabase/realtime_client.h"

#include <QCoro/QCoroSignal>

#include <QElapsedTimer>

namespace zendrel {

using Json = nlohmann::ordered_json;

namespace {

// Gives an empty string when the key is missing or its value is not text, so callers treat absent
// and non-text fields alike.
QString textAt(const Json &json, const char *key)
{
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

// The client is the QObject parent, so channels die with it; the notifier is shared so pending
// awaitJoin coroutines can outlive the channel.
RealtimeChannel::RealtimeChannel(RealtimeClient *client, QString name)
    : QObject(client), m_client(client), m_name(std::move(name)), m_notifier(std::make_shared<ChangeNotifier>())
{
}

RealtimeChannel::~RealtimeChannel()
{
    // Waiters hold the notifier; they wake up and find the channel gone.
    emit m_notifier->changed();
}

void RealtimeChannel::onPostgresChanges(PostgresChangesFilter filter, QObject *context,
                                        std::function<void(const PostgresChange &)> callback)
{
    // serverId stays -1 until a later join reply assigns one by position.
    m_listeners.append({std::move(filter), QPointer<QObject>(context), std::move(callback), -1});
}

QCoro::Task<> RealtimeChannel::subscribe(std::chrono::milliseconds limit)
{
    // m_wanted makes the client rejoin this channel after every reconnect. If the channel is
    // already Joined, no join is sent and the wait below returns at once.
    m_wanted = true;
    if (m_state != State::Joined) {
        // Clearing the old reason keeps awaitJoin from throwing an earlier refusal.
        m_lastError.clear();
        setState(State::Joining);
        m_client->join(this);
    }
    // A QPointer and a copy of the notifier, not `this`, let the static coroutine notice the
    // channel's deletion.
    return awaitJoin(QPointer<RealtimeChannel>(this), m_notifier, limit);
}

QCoro::Task<> RealtimeChannel::awaitJoin(QPointer<RealtimeChannel> channel, std::shared_ptr<ChangeNotifier> notifier,
                                         std::chrono::milliseconds limit)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        if (!channel)
            throw NetworkError(QStringLiteral("El canal de tiempo real se cerró."));
        if (channel->m_state == State::Joined)
            co_return;
        // Errored with an empty reason keeps waiting.
        if (channel->m_state == State::Errored && !channel->m_lastError.isEmpty())
            throw BackendError(channel->m_lastError);
        // Example: limit 10000 ms, 3500 ms elapsed, so the next wait lasts at most 6500 ms.
        const auto left = limit - std::chrono::milliseconds(elapsed.elapsed());
        if (left.count() <= 0)
            throw TimeoutError(QStringLiteral("El servicio de tiempo real no respondió en %1 segundos.")
                                   .arg((limit.count() + 999) / 1000));
        // Wakes on any state change or when `left` runs out; either way the loop checks everything
        // again.
        co_await qCoro(notifier.get(), &ChangeNotifier::changed, left);
    }
}

void RealtimeChannel::setState(State state)
{
    // An unchanged state wakes no waiter and emits nothing.
    if (m_state == state)
        return;
    m_state = state;
    emit m_notifier->changed();
    emit stateChanged(state);
}

Json RealtimeChannel::joinConfig() const
{
    Json changes = Json::array();
    // One entry per listener, in m_listeners order, which handleJoinReply relies on to match ids
    // by position; an empty table or filter is left out.
    for (const Listener &l : m_listeners) {
        Json entry = {{"event", l.filter.event.toStdString()}, {"schema", l.filter.schema.toStdString()}};
        if (!l.filter.table.isEmpty())
            entry["table"] = l.filter.table.toStdString();
        if (!l.filter.filter.isEmpty())
            entry["filter"] = l.filter.filter.toStdString();
        changes.push_back(std::move(entry));
    }
    return {{"broadcast", {{"ack", false}, {"self", false}}},
            {"presence", {{"key", ""}, {"enabled", false}}},
            {"postgres_changes", changes},
            {"private", false}};
}

void RealtimeChannel::handleJoinReply(const Json &payload)
{
    const QString status = textAt(payload, "status");
    const Json response = payload.value("response", Json::object());
    // Any status other than "ok" is a refusal; Errored with a reason makes awaitJoin raise
    // BackendError.
    if (status != QLatin1String("ok")) {
        m_lastError = response.is_object() ? textAt(response, "reason") : QString();
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("El servidor rechazó el canal %1.").arg(m_name);
        setState(State::Errored);
        return;
    }
    // The server answers the bindings in the order they were asked, each with its id.
    const Json bindings = response.is_object() ? response.value("postgres_changes", Json::array()) : Json::array();
    // Example: three listeners but two bindings in the reply; the third listener gets -1, as does
    // any binding without a numeric id.
    for (qsizetype i = 0; i < m_listeners.size(); ++i) {
        const bool known = bindings.is_array() && i < qsizetype(bindings.size()) && bindings[i].contains("id")
            && bindings[i]["id"].is_number();
        m_listeners[i].serverId = known ? bindings[i]["id"].get<qint64>() : -1;
    }
    m_lastError.clear();
    setState(State::Joined);
}

void RealtimeChannel::handleChange(const Json &payload)
{
    // A payload without an object under "data" is dropped.
    const Json data = payload.value("data", Json::object());
    if (!data.is_object())
        return;
    PostgresChange change;
    change.eventType = textAt(data, "type");
    change.schema = textAt(data, "schema");
    change.table = textAt(data, "table");
    change.commitTimestamp = textAt(data, "commit_timestamp");
    // record and old_record replace the empty-object defaults only when they are objects.
    if (auto it = data.find("record"); it != data.end() && it->is_object())
        change.newRecord = *it;
    if (auto it = data.find("old_record"); it != data.end() && it->is_object())
        change.oldRecord = *it;
    change.errors = data.value("errors", Json());
    // The binding ids this change matched on the server.
    const Json ids = payload.value("ids", Json::array());
    QPointer<RealtimeChannel> self(this);
    // Copied: a callback may add listeners or remove this channel.
    const QList<Listener> listeners = m_listeners;
    for (const Listener &l : listeners) {
        // A listener is called only when its server id is in `ids`, its event is "*" or equal to
        // the change type, and its context still lives.
        const bool idMatches = ids.is_array() && std::find(ids.begin(), ids.end(), Json(l.serverId)) != ids.end();
        const bool eventMatches = l.filter.event == QLatin1String("*") || l.filter.event == change.eventType;
        if (idMatches && eventMatches && l.context && l.callback)
            l.callback(change);
        // A callback may have destroyed the channel; stop before touching its members.
        if (!self)
            return;
    }
    // Emitted for every change frame, whether or not a listener matched.
    emit postgresChange(change);
}

} // namespace zendrel
