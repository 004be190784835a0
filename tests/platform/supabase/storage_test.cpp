/*
 * Tests storage buckets and edge functions as a signed-in office user. Uploads must round-trip
 * byte for byte, and overwriting an object needs upsert. A missing object reports 404 with its
 * code. A signed URL must serve bytes to a plain GET with no credentials, while a tampered path is
 * refused. SupabaseFunctionsTest reuses the same fixture to invoke functions and check how their
 * refusals reach the caller.
 */
#include "support/devstack.h"

#include "support/await.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUuid>

#include <QCoro/QCoroNetworkReply>

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

// A plain GET through the client's manager: no apikey, no session.
QCoro::Task<std::pair<int, QByteArray>> plainGet(QNetworkAccessManager *network, QUrl url)
{
    QNetworkReply *reply = network->get(QNetworkRequest(url));
    // Suspends until the reply finishes.
    co_await reply;
    // deleteLater only takes effect once the event loop runs again, so reading the reply on the
    // next line is still valid.
    reply->deleteLater();
    // The status attribute converts to 0 when the reply carries no HTTP status.
    co_return std::pair<int, QByteArray>(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
}

class SupabaseStorageTest : public StackTest {
protected:
    void SetUp() override
    {
        StackTest::SetUp();
        if (IsSkipped())
            return;
        user = admin->makeUser(QStringLiteral("office"));
        client = signedIn(user);
    }
    TestUser user;
    std::unique_ptr<SupabaseClient> client;
};

TEST_F(SupabaseStorageTest, FiveMegabytesRoundTripByteForByteAndOverwriteOnlyWithUpsert)
{
    // 5 MiB is a multiple of 4, so size/4 32-bit words fill every byte. The fixed seed makes the
    // contents the same on every run.
    QByteArray bytes(5 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    // The path starts with the user's id, and a random segment keeps runs from colliding.
    const QString path = QStringLiteral("%1/%2/report/foto_1.jpg").arg(user.id, QUuid::createUuid().toString(QUuid::WithoutBraces));
    StorageBucket bucket = client->storage(QStringLiteral("report-media"));

    // The last argument is the upsert flag. The call returns the object key, which is the bucket
    // name followed by the path.
    const QString key = await(bucket.upload(path, bytes, QStringLiteral("image/jpeg"), false));
    EXPECT_EQ(key, QStringLiteral("report-media/") + path);
    EXPECT_EQ(await(bucket.download(path)), bytes);

    try {
        // Without upsert, a second upload to the same path must fail.
        await(bucket.upload(path, "other", QStringLiteral("image/jpeg"), false));
        ADD_FAILURE() << "an existing object was overwritten without upsert";
    } catch (const BackendError &e) {
        EXPECT_EQ(e.status(), 409);
        EXPECT_EQ(e.message(), QStringLiteral("The resource already exists"));
    }
    // With upsert the existing object is replaced.
    await(bucket.upload(path, "replaced", QStringLiteral("image/jpeg"), true));
    EXPECT_EQ(await(bucket.download(path)), QByteArray("replaced"));

    try {
        await(bucket.download(path + QStringLiteral(".missing")));
        ADD_FAILURE() << "a missing object downloaded";
    } catch (const BackendError &e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.code(), QStringLiteral("NoSuchKey"));
    }
}

TEST_F(SupabaseStorageTest, ASignedUrlServesTheBytesToAPlainGet)
{
    const QString path = QStringLiteral("%1/%2/%3.pdf").arg(user.id, QUuid::createUuid().toString(QUuid::WithoutBraces), QUuid::createUuid().toString(QUuid::WithoutBraces));
    StorageBucket bucket = client->storage(QStringLiteral("official-documents"));
    await(bucket.upload(path, "%PDF-1.4 contenido", QStringLiteral("application/pdf"), true));
    // The signed URL is built on stack.url, the gateway's own address.
    const QUrl url = await(bucket.createSignedUrl(path, 60));
    EXPECT_TRUE(url.isValid() && !url.isRelative()) << url.toString().toStdString();
    EXPECT_TRUE(url.toString().startsWith(stack.url + QStringLiteral("/storage/v1/object/sign/official-documents/")));

    // The plain GET sends neither apikey nor session, so the signature alone must authorize the
    // download.
    const auto [status, body] = await(plainGet(client->networkAccessManager(), url));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, QByteArray("%PDF-1.4 contenido"));

    QUrl forged = url;
    // Renaming the object in the path leaves the signature not matching, so the server answers
    // 400.
    forged.setPath(forged.path().replace(QStringLiteral(".pdf"), QStringLiteral("0.pdf")));
    EXPECT_EQ(await(plainGet(client->networkAccessManager(), forged)).first, 400);
    // Signing a path with no object behind it fails.
    EXPECT_THROW(await(bucket.createSignedUrl(path + QStringLiteral(".missing"), 60)), BackendError);
}

// Storage's fixture supplies the signed-in office user that invokes the functions.
class SupabaseFunctionsTest : public SupabaseStorageTest {};

TEST_F(SupabaseFunctionsTest, InvokeReturnsTheAnswerOrTheFunctionsErrorText)
{
    const TestUser worker = admin->makeUser(QStringLiteral("worker"));
    // The office user deactivates another account, and the answer is expected to be a JSON object.
    const Json done = await(client->functions().invoke(QStringLiteral("manage-user"),
                                                       {{"action", "set_active"}, {"target_user_id", worker.id.toStdString()}, {"active", false}}));
    EXPECT_TRUE(done.is_object()) << done.dump();

    const struct {
        const char *name;
        Json body;
        int status;
        QString message;
    } refusals[] = {
        {"own account", {{"action", "set_active"}, {"target_user_id", user.id.toStdString()}, {"active", false}}, 403,
         QStringLiteral("No puedes gestionar tu propio acceso.")},
        {"unknown account", {{"action", "set_active"}, {"target_user_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}, {"active", true}},
         404, QStringLiteral("El usuario no existe.")},
    };
    // Each refusal must arrive as a BackendError carrying the function's status and its own
    // message text.
    for (const auto &c : refusals) {
        try {
            await(client->functions().invoke(QStringLiteral("manage-user"), c.body));
            ADD_FAILURE() << c.name << ": succeeded";
        } catch (const BackendError &e) {
            EXPECT_EQ(e.status(), c.status) << c.name;
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
    try {
        // Invoked with no body. An unknown function gives 404 and the text below.
        await(client->functions().invoke(QStringLiteral("no-such-function")));
        ADD_FAILURE() << "an unknown function answered";
    } catch (const BackendError &e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.message(), QStringLiteral("Requested function was not found"));
    }
}

} // namespace
} // namespace zendrel::test
