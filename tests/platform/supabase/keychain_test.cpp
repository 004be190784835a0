#include "platform/supabase/keychain_session_store.h"

#include "support/await.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

// Runs without a reachable session bus (see CMakeLists.txt): the session is kept for this run,
// and the technical log hears about it once.
TEST(SupabaseKeychain, FallsBackToMemoryAndSaysSoOnce)
{
    QStringList logged;
    KeychainSessionStore store(QStringLiteral("ZendrelTest"), QStringLiteral("fallback"),
                               [&](const QString &m) { logged.append(m); });
    await(store.save("session-1"));
    EXPECT_TRUE(store.usesFallback());
    EXPECT_EQ(await(store.load()), std::optional<QByteArray>("session-1"));
    await(store.save("session-2"));
    EXPECT_EQ(await(store.load()), std::optional<QByteArray>("session-2"));
    await(store.clear());
    EXPECT_EQ(await(store.load()), std::nullopt);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("solo durante esta ejecución")));
    EXPECT_FALSE(logged.first().contains(QStringLiteral("session-")));
}

// Runs inside a private session bus with gnome-keyring where the machine has it.
TEST(SupabaseKeychain, KeepsTheSessionInTheCredentialStore)
{
    QStringList logged;
    const QString key = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto log = [&](const QString &m) { logged.append(m); };
    {
        KeychainSessionStore probe(QStringLiteral("ZendrelTest"), key, log);
        await(probe.save("probe"));
        if (probe.usesFallback())
            GTEST_SKIP() << "no credential store on this machine: " << logged.join(QLatin1Char(' ')).toStdString();
    }
    KeychainSessionStore writer(QStringLiteral("ZendrelTest"), key, log);
    await(writer.save(R"({"access_token":"a"})"));
    // Another store object, as after a restart, reads it back from the credential store.
    KeychainSessionStore reader(QStringLiteral("ZendrelTest"), key, log);
    EXPECT_EQ(await(reader.load()), std::optional<QByteArray>(R"({"access_token":"a"})"));
    await(reader.clear());
    KeychainSessionStore after(QStringLiteral("ZendrelTest"), key, log);
    EXPECT_EQ(await(after.load()), std::nullopt);
    EXPECT_FALSE(after.usesFallback());
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace zendrel::test
