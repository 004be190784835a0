/*
 * Exercises the realtime channel against a local stack, with the client's traffic passing through
 * a TCP relay that can sever or stall live connections. The fixture signs in an office user whose
 * client points at the relay, uses a short heartbeat and captures every log line, then creates a
 * crew that inserted reports belong to. subscribed() registers a listener for every change on
 * daily_reports that records the event type and row id, and blocks until the join completes.
 * insertReport() writes rows through the admin's service client. Each test then polls with
 * waitUntil until the expected deliveries or state changes appear.
 */
#include "support/devstack.h"

#include "platform/supabase/realtime_channel.h"
#include "support/await.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

using namespace std::chrono_literals;
using State = RealtimeChannel::State;

// A TCP relay between the client and the gateway on 127.0.0.1, so a test can cut the open
// connections (as a network drop does) or freeze them (a connection that silently died). New
// connections pass untouched.
class Relay : public QObject {
public:
    // Both sockets of a link read everything they receive even when frozen, so frozen bytes are
    // dropped rather than queued, and the TCP connection still looks alive. Each lambda's context
    // object is the opposite socket, so the connection goes away once either socket is destroyed.
    explicit Relay(const QUrl &target) : m_target(target)
    {
        // Port 0 lets the system pick a free port, which url() reads back. Bytes are relayed raw,
        // so the TLS session runs end to end between client and gateway.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued connections, so all pending
            // ones are drained.
            while (QTcpSocket *inbound = m_server.nextPendingConnection()) {
                // Parenting the outbound socket to the inbound one means deleting the inbound
                // socket also deletes its partner.
                auto *outbound = new QTcpSocket(inbound);
                // Shared so that the list entry and both relay lambdas see the same flag, and so
                // the lambdas keep it alive after cut() clears the list.
                auto frozen = std::make_shared<bool>(false);
                m_links.append({inbound, frozen});
                connect(inbound, &QTcpSocket::readyRead, outbound, [inbound, outbound, frozen] {
                    const QByteArray bytes = inbound->readAll();
                    if (!*frozen)
                        outbound->write(bytes);
                });
                connect(outbound, &QTcpSocket::readyRead, inbound, [inbound, outbound, frozen] {
                    const QByteArray bytes = outbound->readAll();
                    if (!*frozen)
                        inbound->write(bytes);
                });
                // A gateway-side close is passed on to the client side.
                connect(outbound, &QTcpSocket::disconnected, inbound, &QTcpSocket::disconnectFromHost);
                // The inbound socket deletes itself, and with it the outbound child, once it
                // disconnects. The QPointer in Link then reads null, and cut() skips that link.
                connect(inbound, &QTcpSocket::disconnected, inbound, &QObject::deleteLater);
                outbound->connectToHost(m_target.host(), quint16(m_target.port()));
            }
        });
    }

    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }

    // abort() resets each socket at once without flushing. Clearing the list means later cut() or
    // freeze() calls only touch connections accepted after this point.
    void cut()
    {
        for (auto &link : m_links) {
            if (link.inbound)
                link.inbound->abort();
        }
        m_links.clear();
    }

    // Only links that exist now are flagged. A reconnection made later gets its own false flag, so
    // it can get through.
    void freeze()
    {
        for (auto &link : m_links)
            *link.frozen = true;
    }

private:
    struct Link {
        QPointer<QTcpSocket> inbound;
        std::shared_ptr<bool> frozen;
    };
    QUrl m_target;
    QTcpServer m_server;
    QList<Link> m_links;
};

// One delivered change: its event type and the id of the row it concerns.
struct Seen {
    QString type;
    QString id;
};

class SupabaseRealtimeTest : public StackTest {
protected:
    // A skip inside the base SetUp only returns from that function, so this SetUp has to check
    // IsSkipped itself before touching admin.
    void SetUp() override
    {
        StackTest::SetUp();
        if (IsSkipped())
            return;
        const TestUser office = admin->makeUser(QStringLiteral("office"));
        relay = std::make_unique<Relay>(QUrl(stack.url));
        SupabaseClientOptions options = stack.options();
        options.url = relay->url();
        // A short heartbeat lets a frozen link be noticed well within the 15 s waits below.
        options.heartbeatInterval = 500ms;
        // Collects every log line for the heartbeat test's check.
        options.log = [this](const QString &m) { logged.append(m); };
        client = signedIn(office, options);
        // The random tag keeps crew codes unique across runs against the same stack.
        crewCode = QStringLiteral("RT-") + tag();
        crewId = admin->makeCrew(crewCode);
    }

    // Faults added with addFault stay on the gateway unless cleared. admin is null when the test
    // was skipped.
    void TearDown() override
    {
        if (admin)
            admin->clearFaults();
    }

    // seen is captured by reference, so it must outlive the channel's deliveries. context is the
    // receiver, and it lives as long as the fixture.
    RealtimeChannel *subscribed(const QString &name, QList<Seen> &seen)
    {
        RealtimeChannel *channel = client->channel(name);
        channel->onPostgresChanges({.event = QStringLiteral("*"), .schema = QStringLiteral("public"), .table = QStringLiteral("daily_reports")},
                                   &context, [&seen](const PostgresChange &change) {
                                       // A DELETE carries only the old record, so the id is taken
                                       // from there. Other events use the new record.
                                       const Json &row = change.eventType == QLatin1String("DELETE") ? change.oldRecord : change.newRecord;
                                       // A row without an id is recorded with an empty id.
                                       seen.append({change.eventType, QString::fromStdString(row.value("id", std::string()))});
                                   });
        await(channel->subscribe());
        return channel;
    }

    // The id is generated here, so the caller knows it before any event arrives and can match
    // deliveries against it.
    QString insertReport()
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        await(admin->service().from(QStringLiteral("daily_reports"))
                  .insert({{"id", id.toStdString()}, {"crew_id", crewId.toStdString()}, {"crew_code", crewCode.toStdString()},
                           {"status", "sent"}, {"payload", Json::object()}})
                  .execute());
        return id;
    }

    static bool saw(const QList<Seen> &seen, const QString &type, const QString &id)
    {
        return std::any_of(seen.begin(), seen.end(), [&](const Seen &s) { return s.type == type && s.id == id; });
    }

    std::unique_ptr<Relay> relay;
    std::unique_ptr<SupabaseClient> client;
    QStringList logged;
    QObject context;
    QString crewCode;
    QString crewId;
};

TEST_F(SupabaseRealtimeTest, ListenerSeesInsertUpdateDeleteAndAgainAfterTheSocketDrops)
{
    QList<Seen> seen;
    RealtimeChannel *channel = subscribed(QStringLiteral("office-daily-reports"), seen);
    // subscribe() has completed, so the channel should already report Joined.
    EXPECT_EQ(channel->state(), State::Joined);

    const QString id = insertReport();
    await(admin->service().from(QStringLiteral("daily_reports")).update({{"workers", 3}}).eq(QStringLiteral("id"), id).execute());
    await(admin->service().from(QStringLiteral("daily_reports")).remove().eq(QStringLiteral("id"), id).execute());
    // Waits for all three events on the same row, in any order.
    EXPECT_TRUE(waitUntil([&] { return saw(seen, QStringLiteral("INSERT"), id) && saw(seen, QStringLiteral("UPDATE"), id)
                                       && saw(seen, QStringLiteral("DELETE"), id); }, 10s));

    // The connection drops and the first attempt to reconnect is refused by the gateway.
    admin->addFault({{"action", "drop"}, {"path", "/realtime/v1/websocket"}, {"count", 1}});
    // States are recorded only from this point on, so they cover just the reconnection.
    QList<State> states;
    QObject::connect(channel, &RealtimeChannel::stateChanged, &context, [&](State s) { states.append(s); });
    relay->cut();
    // The first reconnect attempt is refused by the injected fault, so reaching Joined proves the
    // client tried again.
    ASSERT_TRUE(waitUntil([&] { return states.contains(State::Joined); }, 15s)) << "the channel did not join again";
    // The first change after the cut must be a return to Joining.
    EXPECT_EQ(states.first(), State::Joining);
    const QString again = insertReport();
    // Deliveries must resume on the re-joined channel, into the same seen list.
    EXPECT_TRUE(waitUntil([&] { return saw(seen, QStringLiteral("INSERT"), again); }, 10s));
}

TEST_F(SupabaseRealtimeTest, AnUnansweredHeartbeatReconnects)
{
    QList<Seen> seen;
    RealtimeChannel *channel = subscribed(QStringLiteral("heartbeats"), seen);
    QList<State> states;
    QObject::connect(channel, &RealtimeChannel::stateChanged, &context, [&](State s) { states.append(s); });
    relay->freeze();  // the socket stays open but nothing gets through any more
    // Waits for the channel to get back to Joined after the frozen link stops answering
    // heartbeats.
    ASSERT_TRUE(waitUntil([&] { return states.contains(State::Joined); }, 15s)) << "no reconnection after a dead connection";
    // Requires that some captured log line contains this marker text.
    EXPECT_TRUE(logged.join(QLatin1Char('\n')).contains(QStringLiteral("latido")));
    const QString id = insertReport();
    EXPECT_TRUE(waitUntil([&] { return saw(seen, QStringLiteral("INSERT"), id); }, 10s));
}

TEST_F(SupabaseRealtimeTest, RenewedTokenAndRemovedChannels)
{
    QList<Seen> first;
    QList<Seen> second;
    RealtimeChannel *a = subscribed(QStringLiteral("first"), first);
    subscribed(QStringLiteral("second"), second);

    // The channels have to keep delivering after the session's token changes.
    await(client->auth().refreshSession());  // the channels get the new token
    const QString id = insertReport();
    // Both channels subscribe to the same table, so one insert must reach both.
    EXPECT_TRUE(waitUntil([&] { return saw(first, QStringLiteral("INSERT"), id) && saw(second, QStringLiteral("INSERT"), id); }, 10s));

    // Waiting for second's delivery below also leaves time for any stray delivery to first before
    // its check.
    client->removeChannel(a);
    const QString later = insertReport();
    EXPECT_TRUE(waitUntil([&] { return saw(second, QStringLiteral("INSERT"), later); }, 10s));
    EXPECT_FALSE(saw(first, QStringLiteral("INSERT"), later)) << "a removed channel still delivered";

    RealtimeChannel *bad = client->channel(QStringLiteral("bad"));
    // Only the table is set; the other filter fields keep their defaults.
    bad->onPostgresChanges({.table = QStringLiteral("no_such_table")}, &context, [](const PostgresChange &) {});
    try {
        await(bad->subscribe());
        ADD_FAILURE() << "a join on an unknown table succeeded";
    } catch (const BackendError &e) {
        // The server's refusal of the join surfaces as a BackendError that names the table.
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.message().toStdString();
    }
}

} // namespace
} // namespace zendrel::test
