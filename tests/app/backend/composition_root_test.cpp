#include "app/app_services_factory.h"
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
        auto earlier = stack.client(store);
        await(earlier->initialize());
        await(earlier->auth().signInWithPassword(user.email, user.password));
    }

    const auto services = buildAppServices(std::make_shared<ScriptedShell>(),
                                           BackendSettings{stack.url, stack.publishableKey, stack.caFile, store});
    ASSERT_NE(services->backend, nullptr);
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
}

} // namespace
