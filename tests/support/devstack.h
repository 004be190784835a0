#pragma once

#include "common/errors.h"
#include "platform/supabase/supabase_client.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <optional>
#include <ostream>

QT_BEGIN_NAMESPACE
// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace zendrel::test {

using Json = nlohmann::ordered_json;

// The local stack a CTest fixture started: the values of its environment file.
struct Stack {
    QString url;
    QString publishableKey;
    QString secretKey;
    QString caFile;
    QString controlSecret;

    // Reads the file named by the environment variable; fails the calling test when absent.
    static Stack fromEnv(const char *variable = "DEVSTACK_ENV_FILE");
    bool valid() const { return !url.isEmpty(); }

    SupabaseClientOptions options(std::shared_ptr<SessionStore> store = std::make_shared<MemorySessionStore>()) const;
    std::unique_ptr<SupabaseClient> client(std::shared_ptr<SessionStore> store = std::make_shared<MemorySessionStore>()) const;
};

struct TestUser {
    QString id;
    QString email;
    QString password;
};

// Service-key access for arranging a case: accounts, master rows and fault rules.
class StackAdmin {
public:
    explicit StackAdmin(const Stack &stack);

    SupabaseClient &service() { return *m_service; }
    TestUser makeUser(const QString &role, const QString &crewId = {});
    QString makeCrew(const QString &code);
    // Ends every session of the user on the server, as a sign-out on another device would.
    void revokeSessions(const TestUser &user);
    Json addFault(const Json &rule);
    // The rules in force with their hit counts.
    Json faults();
    void clearFaults();

private:
    Json request(const QByteArray &method, const QString &path, const Json &body,
                 QList<std::pair<QByteArray, QByteArray>> headers);

    Stack m_stack;
    std::unique_ptr<SupabaseClient> m_service;
};

// A short random tag that keeps this run's rows apart from others'.
QString tag();

// What every test against the local stack starts with: the stack that the CTest fixture started
// (named by an environment variable) and its admin. Outside the fixture the test is skipped; a
// subclass's SetUp calls this one first and returns when IsSkipped().
class StackTest : public ::testing::Test {
protected:
    explicit StackTest(const char *variable = "DEVSTACK_ENV_FILE") : m_variable(variable) {}
    void SetUp() override;

    // A client signed in as `user`, made with `options` (the stack's own when not given).
    std::unique_ptr<SupabaseClient> signedIn(const TestUser &user, std::optional<SupabaseClientOptions> options = {}) const;

    Stack stack;
    std::unique_ptr<StackAdmin> admin;

private:
    const char *m_variable;
};

} // namespace zendrel::test
