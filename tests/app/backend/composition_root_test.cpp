/*
 * Checks that buildAppServices wires the app as start-up does. A session that an earlier client
 * left in a shared MemorySessionStore is restored by initialiseBackend, so the backend is signed
 * in as that user before any screen appears. The test then reads the user's profile through the
 * built client. It also sends a failure through the technical log, installed as the failure sink,
 * and polls technical_events until the row appears with that user's id and details.
 */
#include "app/app_services_factory.h"
#include "common/failures.h"
#include "core/diagnostics/technical_log_service.h"
#include "platform/supabase/supabase_client.h"
#include "support/await.h"
#include "support/devstack.h"
#include "support/scripted_shell.h"

#include <gtest/gtest.h>

using namespace zendrel;
using namespace zendrel::test;

namespace {

using AppBackend = StackTest;

TEST_F(AppBackend, ABackendBuildCreatesTheClientAndRestoresTheSessionBeforeTheFirstScreen)
{
    const TestUser user = admin->makeUser(QStringLiteral("worker"));

    // A previous run signed in and left its session in the store.
    auto store = std::make_shared<MemorySessionStore>();
    {
        // This client ends with the inner scope; only the store carries its session forward.
        auto earlier = stack.client(store);
        await(earlier->initialize());
        await(earlier->auth().signInWithPassword(user.email, user.password));
    }

    // Same store, new client: being signed in below can come only from the saved session.
    const auto services = buildAppServices(std::make_shared<ScriptedShell>(),
                                           BackendSettings{stack.url, stack.publishableKey, stack.caFile, store, QStringLiteral("zendrel.test")});
    ASSERT_NE(services->backend, nullptr);
    // The services and the client return the same network manager, so there is only one.
    EXPECT_EQ(services->network(), services->backend->networkAccessManager()) << "one network manager";
    EXPECT_TRUE(services->hasBackend()) << "the synchronisation joins over the client";
    EXPECT_NE(services->reportSync, nullptr);
    await(initialiseBackend(*services));
    EXPECT_TRUE(services->backend->auth().isSignedIn());
    EXPECT_EQ(services->backend->auth().userId(), user.id);
    // The restored session serves requests as that user.
    const nlohmann::ordered_json profile = await(services->backend->from(QStringLiteral("profiles"))
                                                     .select(QStringLiteral("id"))
                                                     .eq(QStringLiteral("id"), user.id)
                                                     .single()
                                                     .execute());
    const std::string id = profile.value("id", std::string());
    EXPECT_EQ(QString::fromStdString(id), user.id);

    EXPECT_NE(services->productivityRules, nullptr);
    EXPECT_NE(services->updates, nullptr);
    // Installed as at start-up, the technical log receives every background failure and sends it
    // as the signed-in user.
    ASSERT_NE(services->technicalLog, nullptr);
    // The previous sink is kept and put back below, so later failures no longer go to this log.
    const FailureSink previous = services->technicalLog->installAsFailureSink();
    // tag() makes the message unique, so the query finds only this test's event.
    const QString message = QStringLiteral("Sin conexión ") + tag();
    recordFailure(area::reportSync, message, {{"report_id", "r-1"}});
    const auto sent = [&] {
        return await(admin->service()
                         .from(QStringLiteral("technical_events"))
                         .select(QStringLiteral("user_id,details"))
                         .eq(QStringLiteral("message"), message)
                         .execute());
    };
    // Sending happens in the background, so this polls the table until the row appears.
    EXPECT_TRUE(waitUntil([&] { return !sent().empty(); }));
    setFailureSink(previous);
    const nlohmann::ordered_json rows = sent();
    // Exactly one row, so the failure was sent only once.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["user_id"], user.id.toStdString());
    EXPECT_EQ(rows[0]["details"]["report_id"], "r-1");
}

} // namespace
