/*
 * Tests how the Supabase client fails when the fault endpoint reached through admin makes requests
 * return 500, stall or lose their connection. SetUp signs in an office user with a 2-second
 * request timeout and uploads one object, so every operation has something to act on; TearDown
 * clears the faults. The main test crosses four fault rules with six operations, each rule
 * narrowed to one operation by method and path glob, and checks the error type, a non-empty
 * message, and that the session survives. A second test shuts the client down while a call is
 * pending.
 */
#include "support/devstack.h"

#include "support/await.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace zendrel::test {
namespace {

using namespace std::chrono_literals;

// The fault endpoint makes requests fail (500), stall or lose their connection; every kind of
// call must then fail with the matching error within its limit, never pass for a success.
class SupabaseFaultsTest : public StackTest {
protected:
    void SetUp() override
    {
        StackTest::SetUp();
        if (IsSkipped())
            return;
        user = admin->makeUser(QStringLiteral("office"));
        SupabaseClientOptions options = stack.options();
        options.requestTimeout = 2s;  // the limit of calls that take none of their own (the refresh)
        client = signedIn(user, options);
        // The object path starts with the user id and holds a fresh UUID, so each run gets its own
        // object.
        objectPath = QStringLiteral("%1/%2/report/fault.bin").arg(user.id, QUuid::createUuid().toString(QUuid::WithoutBraces));
        await(client->storage(QStringLiteral("report-media")).upload(objectPath, "bytes", {}, true));
    }
    void TearDown() override
    {
        // Guarded so TearDown does nothing when admin is null.
        if (admin)
            admin->clearFaults();
    }
    TestUser user;
    std::unique_ptr<SupabaseClient> client;
    QString objectPath;
};

struct Operation {
    const char *name;
    const char *method;
    const char *path;  // glob of the fault rule
    // run returns Task<> so calls with different result types share one signature; every operation
    // but the refresh passes the limit on.
    std::function<QCoro::Task<>(SupabaseClient &, const QString &objectPath, std::chrono::milliseconds)> run;
};

// Awaiting and dropping the result keeps any exception: co_await rethrows it into the caller.
QCoro::Task<> discard(QCoro::Task<Json> task) { co_await std::move(task); }
QCoro::Task<> discardBytes(QCoro::Task<QByteArray> task) { co_await std::move(task); }
QCoro::Task<> discardSession(QCoro::Task<Session> task) { co_await std::move(task); }

const std::vector<Operation> &operations()
{
    static const std::vector<Operation> list = {
        {"select", "GET", "/rest/v1/crews",
         [](SupabaseClient &c, const QString &, std::chrono::milliseconds limit) {
             return discard(c.from(QStringLiteral("crews")).select(QStringLiteral("code")).limit(1).timeout(limit).execute());
         }},
        {"insert", "POST", "/rest/v1/projects",
         [](SupabaseClient &c, const QString &, std::chrono::milliseconds limit) {
             return discard(c.from(QStringLiteral("projects")).insert({{"name", "Fallo"}}).timeout(limit).execute());
         }},
        {"rpc", "POST", "/rest/v1/rpc/*",
         [](SupabaseClient &c, const QString &, std::chrono::milliseconds limit) {
             return discard(c.rpc(QStringLiteral("complete_first_login"), Json::object(), limit));
         }},
        {"download", "GET", "/storage/v1/object/*",
         [](SupabaseClient &c, const QString &path, std::chrono::milliseconds limit) {
             return discardBytes(c.storage(QStringLiteral("report-media")).download(path, limit));
         }},
        {"invoke", "POST", "/functions/v1/*",
         [](SupabaseClient &c, const QString &, std::chrono::milliseconds limit) {
             return discard(c.functions().invoke(QStringLiteral("manage-user"), {{"action", "none"}}, limit));
         }},
        {"refresh", "POST", "/auth/v1/token",
         [](SupabaseClient &c, const QString &, std::chrono::milliseconds) { return discardSession(c.auth().refreshSession()); }},
    };
    return list;
}

TEST_F(SupabaseFaultsTest, StatusStallAndDropFailEveryKindOfCall)
{
    // Each fault names the error it must produce: 500 gives a BackendError with status 500, a
    // stall a TimeoutError, and a dropped connection, before or after the response, a
    // NetworkError.
    const struct {
        const char *name;
        Json rule;
        std::function<bool(const std::exception &)> expected;
    } faults[] = {
        {"status 500", {{"action", "status"}, {"status", 500}},
         [](const std::exception &e) { auto *b = dynamic_cast<const BackendError *>(&e); return b && b->status() == 500; }},
        {"stall", {{"action", "stall"}},
         [](const std::exception &e) { return dynamic_cast<const TimeoutError *>(&e) != nullptr; }},
        {"drop before", {{"action", "drop"}},
         [](const std::exception &e) { return dynamic_cast<const NetworkError *>(&e) != nullptr; }},
        {"drop after", {{"action", "drop"}, {"after", true}},
         [](const std::exception &e) { return dynamic_cast<const NetworkError *>(&e) != nullptr; }},
    };
    for (const auto &fault : faults) {
        for (const Operation &op : operations()) {
            const std::string what = std::string(fault.name) + " / " + op.name;
            Json rule = fault.rule;
            rule["method"] = op.method;
            rule["path"] = op.path;
            admin->addFault(rule);
            // 1500 ms is far below the outer 20 s, so a stall must be ended by the call's own
            // limit; the refresh has only the 2 s set in SetUp.
            const std::chrono::milliseconds limit = 1500ms;
            try {
                // The refresh has the client's own limit; the others the one given here.
                await(op.run(*client, objectPath, limit), 20s);
                ADD_FAILURE() << what << ": succeeded";
            } catch (const AppError &e) {
                // The dynamic type name is printed so a wrong error class can be identified.
                EXPECT_TRUE(fault.expected(e)) << what << ": " << typeid(e).name() << " " << e.message().toStdString();
                EXPECT_FALSE(e.message().isEmpty()) << what;
            }
            // The rule is removed after each pair so faults do not pile up for later operations.
            admin->clearFaults();
            // Only a refused refresh token ends the session: a network failure keeps it.
            EXPECT_TRUE(client->auth().isSignedIn()) << what;
        }
    }
    // Healed: the same calls go through again.
    EXPECT_NO_THROW(await(client->from(QStringLiteral("crews")).select(QStringLiteral("code")).limit(1).execute()));
    // After healing, the download returns the bytes uploaded in SetUp.
    EXPECT_EQ(await(client->storage(QStringLiteral("report-media")).download(objectPath)), QByteArray("bytes"));
}

TEST_F(SupabaseFaultsTest, AnAbortedClientFailsItsWaitingCalls)
{
    // The stall keeps the select in flight, so shutdown finds it still waiting.
    admin->addFault({{"action", "stall"}, {"path", "/rest/v1/crews"}});
    auto pending = client->from(QStringLiteral("crews")).select().execute();
    client->shutdown();
    // The pending call must fail with NetworkError within 5 s, and a call made after shutdown must
    // fail the same way.
    EXPECT_THROW(await(std::move(pending), 5s), NetworkError);
    EXPECT_THROW(await(client->from(QStringLiteral("crews")).select().execute(), 5s), NetworkError);
}

} // namespace
} // namespace zendrel::test
