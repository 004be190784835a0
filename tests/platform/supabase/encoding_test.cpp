/*
 * Tests the encoding helpers of the Supabase layer with no server: quoting of PostgREST in-lists,
 * the parameters, method, body and headers a PostgrestQuery builds, storage path encoding, and
 * reading stored sessions. Each PostgrestQuery is built with a null client and only its
 * request-building accessors are called, so nothing is sent. Every case compares against the exact
 * expected text.
 */
#include "platform/supabase/postgrest_query.h"
#include "platform/supabase/session.h"
#include "platform/supabase/storage_bucket.h"
#include "platform/supabase/supabase_client.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace zendrel {
namespace {

using Json = nlohmann::ordered_json;

// name labels a failing case; expected is the whole parenthesised list.
struct ListCase {
    const char *name;
    std::vector<FilterValue> values;
    QString expected;
};

TEST(SupabaseEncoding, InListsQuoteWhatPostgrestWouldReadAsSyntax)
{
    const std::vector<ListCase> cases = {
        {"plain words stay bare", {"draft", "sent"}, QStringLiteral("(draft,sent)")},
        {"numbers as written, a decimal point quoted", {3, 2.5, true}, QStringLiteral("(3,\"2.5\",true)")},
        {"a comma is quoted", {"Hebdon,John"}, QStringLiteral("(\"Hebdon,John\")")},
        {"parentheses are quoted", {"Foo (Bar)"}, QStringLiteral("(\"Foo (Bar)\")")},
        {"dots and colons are quoted", {"a.b", "12:30"}, QStringLiteral("(\"a.b\",\"12:30\")")},
        {"quotes and backslashes are escaped", {"say \"hi\"", "C:\\x"}, QStringLiteral("(\"say \\\"hi\\\"\",\"C:\\\\x\")")},
        {"edge blanks and the empty text are quoted", {" x", ""}, QStringLiteral("(\" x\",\"\")")},
        {"UTF-8 text stays as it is", {"Peña", "Ávila ñ"}, QStringLiteral("(Peña,Ávila ñ)")},
        {"no values", {}, QStringLiteral("()")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(postgrestList(c.values), c.expected) << c.name;
}

TEST(SupabaseEncoding, QueriesBuildPostgrestParameters)
{
    using Items = QList<QPair<QString, QString>>;
    auto item = [](const char *k, const QString &v) { return QPair<QString, QString>(QString::fromLatin1(k), v); };
    PostgrestQuery read(nullptr, QStringLiteral("daily_reports"));
    // Blanks in the select are dropped: "*, crews ( code )" becomes "*,crews(code)".
    read.select(QStringLiteral("*, crews ( code )"))
        .eq(QStringLiteral("crew_id"), "a&b=c+d%")
        .isNull(QStringLiteral("deleted_at"))
        .in(QStringLiteral("status"), {"draft", "sent,x"})
        .gte(QStringLiteral("work_date"), "2025-06-01")
        .lte(QStringLiteral("work_date"), "2025-06-30")
        .order(QStringLiteral("work_date"), true, true)
        .range(1000, 1999);
    EXPECT_EQ(read.method(), "GET");
    // Items keep the call order and raw values: eq.a&b=c+d% holds &, =, + and % unescaped, the two
    // work_date filters stay separate, order(..., true, true) gives desc.nullslast, and
    // range(1000, 1999) gives offset 1000 and limit 1999 − 1000 + 1 = 1000.
    EXPECT_EQ(read.queryItems(),
              (Items{item("select", QStringLiteral("*,crews(code)")), item("crew_id", QStringLiteral("eq.a&b=c+d%")),
                     item("deleted_at", QStringLiteral("is.null")), item("status", QStringLiteral("in.(draft,\"sent,x\")")),
                     item("work_date", QStringLiteral("gte.2025-06-01")), item("work_date", QStringLiteral("lte.2025-06-30")),
                     item("order", QStringLiteral("work_date.desc.nullslast")), item("offset", QStringLiteral("1000")),
                     item("limit", QStringLiteral("1000"))}));

    PostgrestQuery upsert(nullptr, QStringLiteral("media_files"));
    // columns is the union of keys over all rows in first-seen order, each quoted: object_path and
    // size_bytes from row one, report_id from row two.
    upsert.upsert(Json::array({{{"object_path", "a"}, {"size_bytes", 1}}, {{"object_path", "b"}, {"report_id", "r"}}}),
                  QStringLiteral("object_path"))
        .select(QStringLiteral("id"));
    // An upsert is a POST whose Prefer header asks for merge-duplicates, plus
    // return=representation because of the select.
    EXPECT_EQ(upsert.method(), "POST");
    EXPECT_EQ(upsert.queryItems(), (Items{item("select", QStringLiteral("id")),
                                          item("columns", QStringLiteral("\"object_path\",\"size_bytes\",\"report_id\"")),
                                          item("on_conflict", QStringLiteral("object_path"))}));
    EXPECT_TRUE(upsert.requestHeaders().contains(
        QPair<QByteArray, QByteArray>("Prefer", "resolution=merge-duplicates,return=representation")));

    PostgrestQuery update(nullptr, QStringLiteral("daily_reports"));
    // With no select, the PATCH asks for return=minimal, and the body holds only the new values as
    // compact JSON.
    update.update({{"revision", 2}}).eq(QStringLiteral("id"), "x").eq(QStringLiteral("revision"), 1);
    EXPECT_EQ(update.method(), "PATCH");
    EXPECT_EQ(update.body(), "{\"revision\":2}");
    EXPECT_TRUE(update.requestHeaders().contains(QPair<QByteArray, QByteArray>("Prefer", "return=minimal")));

    PostgrestQuery single(nullptr, QStringLiteral("profiles"));
    // single() asks for the PostgREST object media type, so one object comes back instead of an
    // array.
    single.select().eq(QStringLiteral("id"), "u").single();
    EXPECT_TRUE(single.requestHeaders().contains(
        QPair<QByteArray, QByteArray>("Accept", "application/vnd.pgrst.object+json")));
}

TEST(SupabaseEncoding, StoragePathsKeepSlashesAndEncodeSegments)
{
    // Leading, trailing and doubled slashes are dropped and each segment is percent-encoded as
    // UTF-8: space becomes %20, ñ becomes %C3%B1 and # becomes %23.
    EXPECT_EQ(StorageBucket::encodedPath(QStringLiteral("/u1//r 2/report/foto ñ#1.jpg/")),
              QStringLiteral("u1/r%202/report/foto%20%C3%B1%231.jpg"));
}

TEST(SupabaseEncoding, StoredSessionsNeedBothTokensAndTheirExpiry)
{
    const QByteArray good = R"({"access_token":"a.b.c","refresh_token":"r","expires_in":3600,"expires_at":100,"user":{"id":"u"}})";
    const auto session = Session::fromStored(good, 50);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->userId(), QStringLiteral("u"));
    // toStored followed by fromStored must give back the same JSON.
    EXPECT_EQ(Session::fromStored(session->toStored(), 50)->toJson(), session->toJson());
    // A missing refresh token, a missing expiry and text that is not JSON each give no session.
    for (const QByteArray &bad : {QByteArray(R"({"access_token":"a","expires_at":1})"),
                                 QByteArray(R"({"access_token":"a","refresh_token":"r"})"), QByteArray("not json")})
        EXPECT_FALSE(Session::fromStored(bad, 50)) << bad.constData();
}

} // namespace
} // namespace zendrel
