/*
 * Supports tests against a running local stack. Stack reads URL, keys, CA file and control secret
 * from an env file named by an environment variable, and turns them into client options.
 * StackAdmin holds a client keyed with the secret key: it creates users with profiles and crews,
 * revokes sessions, and manages the gateway's fault rules through its control endpoint, blocking
 * on each request. StackTest::SetUp loads the stack and skips the test when none is configured,
 * and only then builds the admin; signedIn() then hands out clients already signed in as a given
 * user.
 */
#include "support/devstack.h"

#include "support/await.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zendrel::test {

// Reads KEY=VALUE lines, trimmed. Lines without '=' or starting with '=' are ignored, and
// everything after the first '=' is the value. Surrounding single quotes are stripped, so
// KEY='a=b' gives a=b. A repeated key keeps its last value, and an unset variable or unreadable
// file returns an empty Stack.
Stack Stack::fromEnv(const char *variable)
{
    Stack stack;
    const QString path = qEnvironmentVariable(variable);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return stack;
    QHash<QString, QString> values;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1);
        if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(eq), value);
    }
    stack.url = values.value(QStringLiteral("SUPABASE_URL"));
    stack.publishableKey = values.value(QStringLiteral("SUPABASE_PUBLISHABLE_KEY"));
    stack.secretKey = values.value(QStringLiteral("SUPABASE_SECRET_KEY"));
    stack.caFile = values.value(QStringLiteral("SUPABASE_CA_FILE"));
    stack.controlSecret = values.value(QStringLiteral("DEVSTACK_CONTROL_SECRET"));
    return stack;
}

SupabaseClientOptions Stack::options(std::shared_ptr<SessionStore> store) const
{
    SupabaseClientOptions o;
    o.url = url;
    o.key = publishableKey;
    o.extraCaFile = caFile;
    o.sessionStore = std::move(store);
    // Every request made with these options times out after 20 seconds.
    o.requestTimeout = std::chrono::seconds(20);
    return o;
}

std::unique_ptr<SupabaseClient> Stack::client(std::shared_ptr<SessionStore> store) const
{
    return std::make_unique<SupabaseClient>(options(std::move(store)));
}

// The first 8 characters of a random UUID, uppercased, for example a tag like 1F3A9C0B.
QString tag() { return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper(); }

StackAdmin::StackAdmin(const Stack &stack) : m_stack(stack)
{
    SupabaseClientOptions o = stack.options();
    o.key = stack.secretKey;  // apikey = secret key: the service role, past row-level security
    m_service = std::make_unique<SupabaseClient>(o);
}

// withSession false keeps any user token off the request; the caller supplies the authorization
// header. A JSON null body sends no body at all. A response that is not ok throws with path,
// status and raw body; otherwise the body is parsed as JSON.
Json StackAdmin::request(const QByteArray &method, const QString &path, const Json &body,
                         QList<std::pair<QByteArray, QByteArray>> headers)
{
    HttpRequest r;
    r.method = method;
    r.url = m_service->endpoint(path);
    r.withSession = false;
    r.headers = std::move(headers);
    r.headers.emplaceBack("Content-Type", "application/json");
    if (!body.is_null())
        r.body = QByteArray::fromStdString(body.dump());
    const HttpResponse response = await(m_service->send(r));
    if (!response.ok())
        throw std::runtime_error(("admin request failed: " + path + " " + QString::number(response.status) + " "
                                  + QString::fromUtf8(response.body))
                                     .toStdString());
    return parseJsonBody(response);
}

TestUser StackAdmin::makeUser(const QString &role, const QString &crewId)
{
    TestUser user;
    // The lowercased tag makes each email unique, and every user shares the fixed password.
    user.email = QStringLiteral("cpp-%1-%2@zendrel.test").arg(role, tag().toLower());
    user.password = QStringLiteral("Clave-Prueba-1");
    // email_confirm lets the new user sign in at once.
    const Json created = request("POST", QStringLiteral("/auth/v1/admin/users"),
                                 {{"email", user.email.toStdString()},
                                  {"password", user.password.toStdString()},
                                  {"email_confirm", true}},
                                 {{"Authorization", "Bearer " + m_stack.secretKey.toUtf8()}});
    user.id = QString::fromStdString(created.at("id").get<std::string>());
    // The username is the email's local part uppercased. An empty crewId stores a JSON null crew.
    Json profile = {{"id", user.id.toStdString()},
                    {"username", user.email.section(QLatin1Char('@'), 0, 0).toUpper().toStdString()},
                    {"role", role.toStdString()},
                    {"crew_id", crewId.isEmpty() ? Json() : Json(crewId.toStdString())},
                    {"active", true},
                    {"must_change_password", false}};
    await(m_service->from(QStringLiteral("profiles")).insert(profile).execute());
    return user;
}

// The crew's name repeats its code. Returns the new row's id.
QString StackAdmin::makeCrew(const QString &code)
{
    const Json row = await(m_service->from(QStringLiteral("crews"))
                               .insert({{"code", code.toStdString()}, {"name", code.toStdString()}})
                               .select(QStringLiteral("id"))
                               .single()
                               .execute());
    return QString::fromStdString(row.at("id").get<std::string>());
}

void StackAdmin::revokeSessions(const TestUser &user)
{
    // An administrator's password change ends every session of the account.
    request("PUT", QStringLiteral("/auth/v1/admin/users/") + user.id, {{"password", user.password.toStdString()}},
            {{"Authorization", "Bearer " + m_stack.secretKey.toUtf8()}});
}

// The fault endpoints authenticate with the control secret header instead of a key.
Json StackAdmin::addFault(const Json &rule)
{
    return request("POST", QStringLiteral("/__devstack/faults"), rule,
                   {{"x-devstack-control", m_stack.controlSecret.toUtf8()}});
}

Json StackAdmin::faults()
{
    return request("GET", QStringLiteral("/__devstack/faults"), Json(), {{"x-devstack-control", m_stack.controlSecret.toUtf8()}});
}

void StackAdmin::clearFaults()
{
    request("DELETE", QStringLiteral("/__devstack/faults"), Json(), {{"x-devstack-control", m_stack.controlSecret.toUtf8()}});
}

// GTEST_SKIP returns from this function only, leaving admin null, so derived SetUps must check
// IsSkipped.
void StackTest::SetUp()
{
    stack = Stack::fromEnv(m_variable);
    if (!stack.valid())
        GTEST_SKIP() << m_variable << " does not name a running local stack (run through the devstack fixture)";
    admin = std::make_unique<StackAdmin>(stack);
}

// Without options the stack's defaults are used. Blocks until sign-in succeeds, and throws if it
// fails.
std::unique_ptr<SupabaseClient> StackTest::signedIn(const TestUser &user, std::optional<SupabaseClientOptions> options) const
{
    auto client = std::make_unique<SupabaseClient>(options ? std::move(*options) : stack.options());
    await(client->auth().signInWithPassword(user.email, user.password));
    return client;
}

} // namespace zendrel::test
