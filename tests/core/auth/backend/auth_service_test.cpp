/*
 * Runs `AuthService` against a live test stack. `StackTest` supplies the stack and an admin handle
 * that makes crews and users and injects request faults. Each test builds services through
 * `serviceFor`, all sharing one `ProfileCache`. The tests cover sign-in with the crew name,
 * profile loading and caching, inactive accounts and odd roles, and the fallback to the cached
 * profile when the profile query fails.
 */
#include "common/errors.h"
#include "core/auth/auth_service.h"
#include "core/auth/profile_cache.h"
#include "support/await.h"
#include "support/devstack.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace zendrel;
using namespace zendrel::test;
using namespace std::chrono_literals;

namespace {

const QString loginDomain = QStringLiteral("zendrel.test");

class AuthServiceBackend : public StackTest {
protected:
    void SetUp() override
    {
        StackTest::SetUp();
        // When the base `SetUp` has skipped the test, the stack is not usable and there are no
        // faults to clear.
        if (IsSkipped())
            return;
        admin->clearFaults();
    }
    void TearDown() override
    {
        // `admin` is checked because a skipped test may have none. Clearing faults here keeps them
        // from reaching the next test.
        if (admin)
            admin->clearFaults();
    }

    std::shared_ptr<AuthService> serviceFor(std::shared_ptr<SupabaseClient> client, AuthLimits limits = {})
    {
        // Every service shares the fixture's cache and login domain; only the client and the
        // limits change.
        return std::make_shared<AuthService>(std::move(client), cache, loginDomain, limits);
    }

    // The message of what `task` raised, checked to be of type E.
    template<typename E, typename T>
    QString failure(QCoro::Task<T> task)
    {
        // Waits up to 30 s. Returns the message when an E is thrown; any other exception, or none
        // at all, is a test failure and gives an empty string.
        try {
            await(std::move(task), 30s);
        } catch (const E &e) {
            return e.message();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "unexpected error: " << e.what();
            return {};
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    // Members are built in declaration order, so the app root is in place before the cache is
    // created.
    ScopedAppRoot root;
    std::shared_ptr<ProfileCache> cache = std::make_shared<ProfileCache>();
};

TEST_F(AuthServiceBackend, SignsInWithTheCrewNameAndLoadsTheProfileWithItsCrew)
{
    const QString code = QStringLiteral("GRUPO-%1").arg(tag());
    const QString crew = admin->makeCrew(code);
    const TestUser user = admin->makeUser(QStringLiteral("office"), crew);
    std::shared_ptr<SupabaseClient> client = stack.client();
    const auto auth = serviceFor(client);

    // Before sign-in there is no session, so loading the profile fails with an `AuthError`.
    EXPECT_EQ(failure<AuthError>(auth->loadCurrentProfile()), QStringLiteral("Sesión no iniciada"));
    // A wrong password throws and leaves the client signed out.
    EXPECT_THROW(await(auth->signIn(user.email, QStringLiteral("otra-clave-1"))), AuthError);
    EXPECT_FALSE(client->auth().isSignedIn());

    // What a crew types: the account's name in capitals, with blanks around it.
    const QString login = QStringLiteral("  %1 ").arg(user.email.section(QLatin1Char('@'), 0, 0).toUpper());
    await(auth->signIn(login, user.password));
    ASSERT_EQ(client->auth().userId(), user.id);

    const AccessProfile profile = await(auth->loadCurrentProfile());
    // The expected username is the address's local part in capitals. The crew id and code come
    // from the crew made above.
    EXPECT_EQ(profile, AccessProfile(user.id, user.email.section(QLatin1Char('@'), 0, 0).toUpper(), AppRole::office,
                                     crew, code, true, false, false));
    EXPECT_EQ(cache->load(user.id), profile) << "every load is cached for an offline start";

    await(auth->signOut());
    EXPECT_FALSE(client->auth().isSignedIn());
    // Sign-out clears the cached profile as well as the session.
    EXPECT_EQ(cache->load(user.id), std::nullopt) << "sign-out leaves no cached profile";
    EXPECT_EQ(failure<AuthError>(auth->loadCurrentProfile()), QStringLiteral("Sesión no iniciada"));
}

// The schema keeps role and active non-null; rows written by earlier versions or by hand may not.
class LooseProfiles {
public:
    explicit LooseProfiles(StackAdmin &admin) : m_admin(admin)
    {
        m_admin.sql(QStringLiteral("alter table public.profiles alter column role drop not null, "
                                   "alter column active drop not null, drop constraint profiles_role_check"));
    }
    ~LooseProfiles()
    {
        // Odd rows are repaired before the constraints come back, because adding not-null and the
        // check constraint fails while such rows remain.
        m_admin.sql(QStringLiteral(
            "update public.profiles set role = 'worker' where role is null or role not in ('administrator', 'office', 'worker'); "
            "update public.profiles set active = false where active is null; "
            "alter table public.profiles alter column role set not null, alter column active set not null, "
            "add constraint profiles_role_check check (role in ('administrator', 'office', 'worker'))"));
    }

private:
    StackAdmin &m_admin;
};

TEST_F(AuthServiceBackend, OddRolesLoadAsWorkersAndAnInactiveAccountIsSignedOut)
{
    // Declared first, so it is destroyed last and restores the schema when the test ends.
    LooseProfiles loose(*admin);
    const auto setProfile = [&](const TestUser &user, const char *column, const Json &value) {
        // Writes one column of the user's profile row through `admin->service()`.
        await(admin->service().from(QStringLiteral("profiles")).update({{column, value}}).eq(QStringLiteral("id"), user.id).execute());
    };
    const TestUser noRole = admin->makeUser(QStringLiteral("office"));
    setProfile(noRole, "role", nullptr);
    const TestUser unknownRole = admin->makeUser(QStringLiteral("office"));
    setProfile(unknownRole, "role", "jefe");
    for (const TestUser &user : {noRole, unknownRole}) {
        const auto auth = serviceFor(signedIn(user));
        EXPECT_EQ(await(auth->loadCurrentProfile()).role(), AppRole::worker) << user.email.toStdString();
    }

    // A null active and a false active are both treated as a deactivated account.
    for (const Json &active : {Json(nullptr), Json(false)}) {
        const TestUser user = admin->makeUser(QStringLiteral("worker"));
        std::shared_ptr<SupabaseClient> client = signedIn(user);
        const auto auth = serviceFor(client);
        // An earlier, active load left its profile in the cache: it must not let the user in.
        await(auth->loadCurrentProfile());
        setProfile(user, "active", active);
        // The account is signed out and its cached profile removed, even though the earlier load
        // cached an active profile.
        EXPECT_EQ(failure<AuthError>(auth->loadCurrentProfile()), QStringLiteral("Usuario desactivado por administración"));
        EXPECT_FALSE(client->auth().isSignedIn()) << active.dump();
        EXPECT_EQ(cache->load(user.id), std::nullopt);
    }
}

TEST_F(AuthServiceBackend, WithoutTheBackendTheSameUsersCachedProfileStandsIn)
{
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    const TestUser other = admin->makeUser(QStringLiteral("worker"));
    AuthLimits limits;
    // The 1.5 s query limit is shorter than the 4000 ms stall, so the stall fault ends in a
    // time-out.
    limits.profileQuery = 1500ms;
    const auto auth = serviceFor(signedIn(user), limits);
    const AccessProfile profile = await(auth->loadCurrentProfile());

    const auto otherAuth = serviceFor(signedIn(other), limits);

    // A dropped connection, a query past its limit and a server error all fall back to the cache
    // of the same user; another user's cached profile is not this user's, so the query's own
    // error comes through. (The client tries a dropped request again by itself: faults stay on.)
    const Json faults[] = {{{"path", "/rest/v1/profiles*"}, {"action", "drop"}},
                           {{"path", "/rest/v1/profiles*"}, {"action", "stall"}, {"stall_ms", 4000}},
                           {{"path", "/rest/v1/profiles*"}, {"action", "status"}, {"status", 500}}};
    for (const Json &fault : faults) {
        admin->addFault(fault);
        EXPECT_EQ(await(auth->loadCurrentProfile()), profile) << fault.dump();
        // Each fault maps to the error the other user must see: drop gives `NetworkError`, stall
        // gives `TimeoutError`, status 500 gives `BackendError`.
        const QString action = QString::fromStdString(fault.at("action").get<std::string>());
        if (action == QStringLiteral("drop")) {
            failure<NetworkError>(otherAuth->loadCurrentProfile());
        } else if (action == QStringLiteral("stall")) {
            failure<TimeoutError>(otherAuth->loadCurrentProfile());
        } else {
            failure<BackendError>(otherAuth->loadCurrentProfile());
        }
        // Faults are cleared before the next one is added, so each pass sees only its own.
        admin->clearFaults();
    }
}

TEST_F(AuthServiceBackend, TheWholeLoadHasItsOwnLimit)
{
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    AuthLimits limits;
    limits.profileLoad = 1s;
    // The 4000 ms stall outlasts the 1 s limit on the whole load.
    const auto auth = serviceFor(signedIn(user), limits);
    admin->addFault({{"path", "/rest/v1/profiles*"}, {"action", "stall"}, {"stall_ms", 4000}, {"count", 1}});
    EXPECT_EQ(failure<TimeoutError>(auth->loadCurrentProfile()),
              QStringLiteral("Supabase no respondió al cargar el perfil en 20 segundos."));
}

} // namespace
