/*
 * Tests SupabaseAuth against a live development stack through StackTest, which can skip the test.
 * Each test makes a fresh user through admin, builds clients from stack, and records
 * authStateChanged with Events to check which events each step emits and in what order. Clients
 * that share a MemorySessionStore see what an earlier client saved or cleared in it. Changes to
 * the store are waited for with waitUntil rather than taken as done when the call returns.
 */
#include "support/devstack.h"

#include "support/await.h"

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

using Event = SupabaseAuth::Event;

// Records the authentication events of one client.
struct Events {
    // context is the receiver, so the connection ends when this Events is destroyed and the
    // lambda's this pointer is never used afterwards.
    explicit Events(SupabaseAuth &auth)
    {
        QObject::connect(&auth, &SupabaseAuth::authStateChanged, &context, [this](Event e) { list.append(e); });
    }
    QObject context;
    QList<Event> list;
};

class SupabaseAuthTest : public StackTest {
protected:
    void SetUp() override
    {
        StackTest::SetUp();
        if (IsSkipped())
            return;
    }
};

TEST_F(SupabaseAuthTest, WrongCredentialsGiveAnAuthenticationError)
{
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    auto client = stack.client();
    // Both cases must yield the same code, status and message, so a wrong password cannot be told
    // apart from an unknown account.
    const struct {
        const char *name;
        QString email;
        QString password;
    } cases[] = {
        {"wrong password", user.email, QStringLiteral("not-the-password")},
        {"unknown account", QStringLiteral("nobody-%1@zendrel.test").arg(tag()), user.password},
    };
    for (const auto &c : cases) {
        try {
            await(client->auth().signInWithPassword(c.email, c.password));
            ADD_FAILURE() << c.name << ": signed in";
        } catch (const AuthError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("invalid_credentials")) << c.name;
            EXPECT_EQ(e.status(), 400) << c.name;
            // The message is compared verbatim in Spanish.
            EXPECT_EQ(e.message(), QStringLiteral("Usuario o contraseña incorrectos.")) << c.name;
        }
        // A failed sign-in leaves the client signed out.
        EXPECT_FALSE(client->auth().isSignedIn()) << c.name;
    }
}

TEST_F(SupabaseAuthTest, SessionSurvivesARestartAndSignOutEndsIt)
{
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    // The shared store is what carries the session from the first client to the second and third.
    auto store = std::make_shared<MemorySessionStore>();
    {
        auto first = stack.client(store);
        Events events(first->auth());
        await(first->initialize());
        EXPECT_FALSE(first->auth().isSignedIn());
        const Session session = await(first->auth().signInWithPassword(user.email, user.password));
        EXPECT_EQ(session.userId(), user.id);
        // initialize emits InitialSession even when the store holds nothing; the sign-in then adds
        // SignedIn.
        EXPECT_EQ(events.list, (QList<Event>{Event::InitialSession, Event::SignedIn}));
        // The store is only guaranteed to be written once the store itself reports a value, so the
        // scope waits for that before the first client goes away.
        ASSERT_TRUE(waitUntil([&] { return store->value().has_value(); }));
    }
    // A second client reading the same store: the same user, and the session serves requests.
    auto second = stack.client(store);
    Events events(second->auth());
    await(second->initialize());
    // Restoring a stored session emits only InitialSession, not SignedIn.
    EXPECT_EQ(events.list, QList<Event>{Event::InitialSession});
    ASSERT_TRUE(second->auth().isSignedIn());
    EXPECT_EQ(second->auth().userId(), user.id);
    // A row read with the restored session shows that its tokens are accepted by the server, not
    // only parsed.
    const Json profile = await(second->from(QStringLiteral("profiles")).select(QStringLiteral("id,role"))
                                   .eq(QStringLiteral("id"), user.id).single().execute());
    EXPECT_EQ(profile["role"], "worker");
    EXPECT_EQ(await(second->auth().getUser())["email"], user.email.toStdString());

    await(second->auth().signOut());
    // Sign-out adds SignedOut after the InitialSession already recorded.
    EXPECT_EQ(events.list, (QList<Event>{Event::InitialSession, Event::SignedOut}));
    EXPECT_FALSE(second->auth().isSignedIn());
    ASSERT_TRUE(waitUntil([&] { return !store->value().has_value(); }));
    // Without a session the same read runs as anon, which row-level security shows nothing.
    EXPECT_EQ(await(second->from(QStringLiteral("profiles")).select().eq(QStringLiteral("id"), user.id).execute()),
              Json::array());

    // The store was cleared by the sign-out, so a third client starts signed out.
    auto third = stack.client(store);
    await(third->initialize());
    EXPECT_FALSE(third->auth().isSignedIn());
}

TEST_F(SupabaseAuthTest, PasswordUpdateReportsTheUserAndChangesTheCredentials)
{
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    auto client = stack.client();
    Events events(client->auth());
    await(client->auth().signInWithPassword(user.email, user.password));
    try {
        // Setting the current password again fails with same_password and emits no event, as the
        // list checked below shows.
        await(client->auth().updatePassword(user.password));
        ADD_FAILURE() << "the same password was accepted";
    } catch (const AuthError &e) {
        EXPECT_EQ(e.code(), QStringLiteral("same_password"));
    }
    const QString next = QStringLiteral("Otra-Clave-2");
    const Json updated = await(client->auth().updatePassword(next));
    EXPECT_EQ(updated["id"], user.id.toStdString());
    EXPECT_EQ(events.list, (QList<Event>{Event::SignedIn, Event::UserUpdated}));

    auto other = stack.client();
    // A separate client proves the change on the server: the old password is refused and the new
    // one accepted.
    EXPECT_THROW(await(other->auth().signInWithPassword(user.email, user.password)), AuthError);
    EXPECT_NO_THROW(await(other->auth().signInWithPassword(user.email, next)));
}

TEST_F(SupabaseAuthTest, ARejectedRefreshTokenSignsOut)
{
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    auto store = std::make_shared<MemorySessionStore>();
    auto client = stack.client(store);
    Events events(client->auth());
    await(client->auth().signInWithPassword(user.email, user.password));
    const Session renewed = await(client->auth().refreshSession());
    EXPECT_EQ(events.list, (QList<Event>{Event::SignedIn, Event::TokenRefreshed}));
    // The client keeps the refresh token from the renewed session, not the one from sign-in.
    EXPECT_EQ(client->auth().session()->refreshToken, renewed.refreshToken);

    // After the server revokes the sessions, the next refresh fails with refresh_token_not_found,
    // and that failure signs the client out and empties the store.
    admin->revokeSessions(user);
    try {
        await(client->auth().refreshSession());
        ADD_FAILURE() << "a revoked refresh token was accepted";
    } catch (const AuthError &e) {
        EXPECT_EQ(e.code(), QStringLiteral("refresh_token_not_found"));
        EXPECT_EQ(e.message(), QStringLiteral("La sesión ha caducado. Vuelve a iniciar sesión."));
    }
    EXPECT_EQ(events.list, (QList<Event>{Event::SignedIn, Event::TokenRefreshed, Event::SignedOut}));
    EXPECT_FALSE(client->auth().isSignedIn());
    EXPECT_TRUE(waitUntil([&] { return !store->value().has_value(); }));
    try {
        // Once signed out, a call that needs a session fails with "Sesión no iniciada".
        await(client->auth().updatePassword(QStringLiteral("Clave-Nueva-3")));
        ADD_FAILURE() << "a signed-out client changed a password";
    } catch (const AuthError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sesión no iniciada"));
    }
}

TEST_F(SupabaseAuthTest, ConcurrentRenewalsShareOneRequest)
{
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    auto client = stack.client();
    Events events(client->auth());
    await(client->auth().signInWithPassword(user.email, user.password));
    // Three renewals start before any is awaited; all must return the same refresh token and only
    // one TokenRefreshed may be emitted, so they share one request.
    auto a = client->auth().refreshSession();
    auto b = client->auth().refreshSession();
    auto c = client->auth().refreshSession();
    const QString token = await(std::move(a)).refreshToken;
    EXPECT_EQ(await(std::move(b)).refreshToken, token);
    EXPECT_EQ(await(std::move(c)).refreshToken, token);
    EXPECT_EQ(events.list.count(Event::TokenRefreshed), 1);
}

} // namespace
} // namespace zendrel::test
