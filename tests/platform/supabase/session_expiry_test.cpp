/*
 * Tests session renewal against a second local stack, selected by the variable passed to
 * StackTest, whose tokens expire within seconds. client() builds a client with a chosen session
 * store and auto-refresh setting, and record() logs its auth events into events. expiredSession()
 * signs in on a throwaway client that never refreshes, then waits until the token is past its
 * expiry. The tests check renewal ahead of expiry, a single renewal shared by several requests the
 * server refuses, and renewal of an expired stored session during initialize().
 */
#include "support/devstack.h"

#include "support/await.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

using namespace std::chrono_literals;
using Event = SupabaseAuth::Event;

// Against a second local stack whose access tokens live 4 seconds.
class SupabaseSessionExpiryTest : public StackTest {
protected:
    // The second stack, whose tokens live seconds.
    SupabaseSessionExpiryTest() : StackTest("DEVSTACK_SHORT_TTL_ENV_FILE") {}

    void SetUp() override
    {
        StackTest::SetUp();
        if (IsSkipped())
            return;
        user = admin->makeUser(QStringLiteral("worker"));
    }

    // With autoRefresh false the client renews only when a request or initialize() forces it.
    std::unique_ptr<SupabaseClient> client(std::shared_ptr<SessionStore> store, bool autoRefresh)
    {
        SupabaseClientOptions options = stack.options(std::move(store));
        options.autoRefresh = autoRefresh;
        return std::make_unique<SupabaseClient>(options);
    }

    // Events are cleared first, so each recording starts empty. The connection uses context as
    // receiver, so it ends when the fixture is destroyed.
    QList<Event> record(SupabaseClient &c)
    {
        events.clear();
        QObject::connect(&c.auth(), &SupabaseAuth::authStateChanged, &context, [this](Event e) { events.append(e); });
        return {};
    }

    // A session whose access token the server already holds expired.
    Session expiredSession()
    {
        // This client never refreshes on its own, so the token it receives is left to expire.
        auto signer = client(std::make_shared<MemorySessionStore>(), false);
        Session session = await(signer->auth().signInWithPassword(user.email, user.password));
        const qint64 expiry = jwtExpiry(session.accessToken);
        // Waits until the clock is more than a second past the token's expiry, so the server will
        // certainly refuse it.
        EXPECT_TRUE(waitUntil([&] { return QDateTime::currentSecsSinceEpoch() > expiry + 1; }, 10s));
        return session;
    }

    // Returns the task without awaiting it, so a test can have several requests in flight at once.
    QCoro::Task<Json> ownProfile(SupabaseClient &c)
    {
        return c.from(QStringLiteral("profiles")).select(QStringLiteral("id")).eq(QStringLiteral("id"), user.id).execute();
    }

    TestUser user;
    QObject context;
    QList<Event> events;
};

TEST_F(SupabaseSessionExpiryTest, TheSessionIsRenewedAheadOfExpiryWithoutARequest)
{
    auto c = client(std::make_shared<MemorySessionStore>(), true);
    record(*c);
    const Session first = await(c->auth().signInWithPassword(user.email, user.password));
    // Two refresh events within the wait show that renewal keeps recurring, with no request needed
    // to trigger it.
    ASSERT_TRUE(waitUntil([&] { return events.count(Event::TokenRefreshed) >= 2; }, 15s));
    EXPECT_NE(c->auth().session()->accessToken, first.accessToken);
    EXPECT_EQ(await(ownProfile(*c)).size(), 1u);
}

TEST_F(SupabaseSessionExpiryTest, ATokenTheServerFindsExpiredIsRenewedOnceForAllWaitingRequests)
{
    // The stored expiry says an hour is left (a clock behind the server's): only the server's
    // refusal tells the client.
    Session stale = expiredSession();
    // The stored session claims an hour remains, so the client has no local reason to renew.
    stale.expiresIn = 3600;
    stale.expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;
    auto store = std::make_shared<MemorySessionStore>();
    await(store->save(stale.toStored()));

    auto c = client(store, false);
    record(*c);
    await(c->initialize());
    // initialize() trusts the stored expiry and keeps the stale token.
    EXPECT_EQ(c->auth().session()->accessToken, stale.accessToken);
    // All three requests start before any is awaited, so they meet the server's refusal together.
    auto a = ownProfile(*c);
    auto b = ownProfile(*c);
    auto d = c->storage(QStringLiteral("report-media")).download(user.id + QStringLiteral("/none.bin"));
    EXPECT_EQ(await(std::move(a)).size(), 1u);
    EXPECT_EQ(await(std::move(b)).size(), 1u);
    try {
        await(std::move(d));
        ADD_FAILURE() << "a missing object downloaded";
    } catch (const BackendError &e) {
        // A NoSuchKey error, not an auth failure, shows the download was retried with the renewed
        // token.
        EXPECT_EQ(e.code(), QStringLiteral("NoSuchKey")) << "the retried download reached the object lookup";
    }
    // Exactly one TokenRefreshed event for all three requests shows the renewal was shared.
    EXPECT_EQ(events, (QList<Event>{Event::InitialSession, Event::TokenRefreshed}));
    EXPECT_NE(c->auth().session()->accessToken, stale.accessToken);
}

TEST_F(SupabaseSessionExpiryTest, AnExpiredStoredSessionIsRenewedAtStart)
{
    const Session stale = expiredSession();
    auto store = std::make_shared<MemorySessionStore>();
    await(store->save(stale.toStored()));
    auto c = client(store, false);
    record(*c);
    await(c->initialize());
    // The renewal during initialize() is reported only as InitialSession, with no separate
    // TokenRefreshed.
    EXPECT_EQ(events, QList<Event>{Event::InitialSession});
    ASSERT_TRUE(c->auth().isSignedIn());
    // A renewal replaces the refresh token as well.
    EXPECT_NE(c->auth().session()->refreshToken, stale.refreshToken);
    EXPECT_GT(c->auth().session()->expiresAt, QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(await(ownProfile(*c)).size(), 1u);
}

} // namespace
} // namespace zendrel::test
