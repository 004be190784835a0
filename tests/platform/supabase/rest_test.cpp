/*
 * Exercises the REST query builder against a local stack as a signed-in office user, creating a
 * crew per test so that rows from different runs don't mix. report() builds a daily_reports row
 * for that crew, with a fresh id, a day-derived work date and revision 1. The tests cover single
 * and maybeSingle results, paging with range and ordering, embedded relations, guarded updates,
 * upserts and RPC calls, row-level security on deletes, reserved characters and UTF-8 in filter
 * values, and how server failures turn into BackendError fields. Every call blocks through await.
 */
#include "support/devstack.h"

#include "support/await.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// An office user (who may write master data and every report) signed in on a fresh client.
class SupabaseRestTest : public StackTest {
protected:
    void SetUp() override
    {
        StackTest::SetUp();
        if (IsSkipped())
            return;
        const TestUser office = admin->makeUser(QStringLiteral("office"));
        client = signedIn(office);
        // The random tag gives each test its own crew code, so filters on crew_id see only this
        // test's rows.
        crewCode = QStringLiteral("CPP-") + tag();
        crewId = admin->makeCrew(crewCode);
    }

    // The day is zero-padded to two digits (day 5 gives 05) inside a fixed month, so string order
    // matches date order. The payload repeats the day.
    Json report(int day, const QString &status = QStringLiteral("sent"))
    {
        return {{"id", uuid().toStdString()},
                {"crew_id", crewId.toStdString()},
                {"crew_code", crewCode.toStdString()},
                {"work_date", QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0')).toStdString()},
                {"status", status.toStdString()},
                {"payload", {{"n", day}}},
                {"revision", 1}};
    }

    std::unique_ptr<SupabaseClient> client;
    QString crewCode;
    QString crewId;
};

TEST_F(SupabaseRestTest, SingleRowsAndTheirFailures)
{
    const QString missing = uuid();
    try {
        // single() on zero rows must fail rather than return null.
        await(client->from(QStringLiteral("crews")).select().eq(QStringLiteral("id"), missing).single().execute());
        ADD_FAILURE() << "single() on no row succeeded";
    } catch (const BackendError &e) {
        // The status, code and details expected for a single() that finds no row.
        EXPECT_EQ(e.status(), 406);
        EXPECT_EQ(e.code(), QStringLiteral("PGRST116"));
        EXPECT_TRUE(e.details().contains(QStringLiteral("0 rows"))) << e.details().toStdString();
    }
    // maybeSingle() turns zero rows into a JSON null instead of an error.
    EXPECT_TRUE(await(client->from(QStringLiteral("crews")).select().eq(QStringLiteral("id"), missing).maybeSingle().execute())
                    .is_null());
    // With one match, maybeSingle() returns that row as an object holding only the selected
    // column.
    const Json one = await(client->from(QStringLiteral("crews")).select(QStringLiteral("code"))
                               .eq(QStringLiteral("id"), crewId).maybeSingle().execute());
    EXPECT_EQ(one, (Json{{"code", crewCode.toStdString()}}));
    // A second crew makes the in() filter below match two rows.
    admin->makeCrew(crewCode + QStringLiteral("-B"));
    // Two rows are too many for maybeSingle(), so it throws.
    EXPECT_THROW(await(client->from(QStringLiteral("crews")).select().in(QStringLiteral("code"), {crewCode, crewCode + QStringLiteral("-B")})
                           .maybeSingle().execute()),
                 BackendError);
}

TEST_F(SupabaseRestTest, PagesWithRangeInOrderAndEmbedsTheCrew)
{
    // 25 dated rows plus a 26th whose work_date is null, used to check where nulls land in the
    // ordering.
    Json rows = Json::array();
    for (int day = 1; day <= 25; ++day)
        rows.push_back(report(day));
    rows.push_back(report(26));
    rows.back()["work_date"] = nullptr;
    // An insert without select() gets no rows back, which arrives as a JSON null.
    EXPECT_TRUE(await(client->from(QStringLiteral("daily_reports")).insert(rows).execute()).is_null());

    QStringList dates;
    QList<size_t> sizes;
    // range() bounds are inclusive: page 1 asks for rows 10 to 19. The loop ends on the first page
    // shorter than 10, so 26 rows come back as 10, 10 and 6.
    for (qint64 page = 0;; ++page) {
        const Json got = await(client->from(QStringLiteral("daily_reports"))
                                   .select(QStringLiteral("id, work_date, crews(code)"))
                                   .eq(QStringLiteral("crew_id"), crewId)
                                   .isNull(QStringLiteral("deleted_at"))
                                   .order(QStringLiteral("work_date"), true, true)
                                   .range(page * 10, page * 10 + 9)
                                   .execute());
        // The expectations below show that these order flags give the latest date first and the
        // null date last.
        sizes.append(got.size());
        for (const Json &row : got) {
            // crews(code) embeds the related crew as a nested object on each row.
            EXPECT_EQ(row["crews"]["code"], crewCode.toStdString());
            dates.append(row["work_date"].is_null() ? QStringLiteral("null")
                                                    : QString::fromStdString(row["work_date"].get<std::string>()));
        }
        // A row count that is an exact multiple of 10 would cost one extra, empty request before
        // the loop ends.
        if (got.size() < 10)
            break;
    }
    EXPECT_EQ(sizes, (QList<size_t>{10, 10, 6}));
    ASSERT_EQ(dates.size(), 26);
    EXPECT_EQ(dates.first(), QStringLiteral("2026-03-25"));
    EXPECT_EQ(dates[24], QStringLiteral("2026-03-01"));
    EXPECT_EQ(dates.last(), QStringLiteral("null"));

    // gte and lte are both inclusive, so days 10 to 12 give exactly three rows.
    const Json window = await(client->from(QStringLiteral("daily_reports")).select(QStringLiteral("work_date"))
                                  .eq(QStringLiteral("crew_id"), crewId)
                                  .gte(QStringLiteral("work_date"), "2026-03-10").lte(QStringLiteral("work_date"), "2026-03-12")
                                  .order(QStringLiteral("work_date")).execute());
    EXPECT_EQ(window, Json::parse(R"([{"work_date":"2026-03-10"},{"work_date":"2026-03-11"},{"work_date":"2026-03-12"}])"));
}

TEST_F(SupabaseRestTest, WritesAndTheRowsTheyReturn)
{
    Json row = report(3, QStringLiteral("draft"));
    // insert().select().single() returns the stored row as an object restricted to the named
    // columns.
    const Json inserted = await(client->from(QStringLiteral("daily_reports")).insert(row).select(QStringLiteral("id,revision")).single().execute());
    EXPECT_EQ(inserted, (Json{{"id", row["id"]}, {"revision", 1}}));
    const QString id = QString::fromStdString(row["id"].get<std::string>());

    // A guarded update: the revision it starts from must still be there.
    auto guarded = [&](int from) {
        // Matches on id and the expected revision together, so the update only applies if no other
        // write moved the revision first.
        return await(client->from(QStringLiteral("daily_reports")).update({{"revision", from + 1}, {"workers", 4}})
                         .eq(QStringLiteral("id"), id).eq(QStringLiteral("revision"), from)
                         .select(QStringLiteral("revision")).execute());
    };
    // From revision 1 the row moves to 2, and the returned array shows the new value.
    EXPECT_EQ(guarded(1), Json::parse(R"([{"revision":2}])"));
    // The second call still expects revision 1, now gone, so it updates nothing and returns an
    // empty array.
    EXPECT_EQ(guarded(1), Json::array()) << "a stale revision matches nothing";
    // An update without select() answers with a JSON null.
    EXPECT_TRUE(await(client->from(QStringLiteral("daily_reports")).update({{"workers", 5}})
                          .eq(QStringLiteral("id"), id).execute()).is_null());

    // Upsert merges: given columns change, the others stay.
    const Json merged = await(client->from(QStringLiteral("daily_reports"))
                                  .upsert({{"id", row["id"]}, {"crew_id", crewId.toStdString()}, {"status", "sent"}},
                                          QStringLiteral("id"))
                                  .select(QStringLiteral("status,workers,revision,crew_code")).single().execute());
    // workers and revision keep the values written earlier, and crew_code survives even though the
    // upsert omitted it.
    EXPECT_EQ(merged, (Json{{"status", "sent"}, {"workers", 5}, {"revision", 2}, {"crew_code", crewCode.toStdString()}}));

    // Calls a database function by name with named arguments.
    const Json rpc = await(client->rpc(QStringLiteral("request_report_correction"),
                                       {{"target_report_id", id.toStdString()}, {"reason", "Falta la foto"}}));
    EXPECT_TRUE(rpc.is_null()) << "a void function answers nothing";
    const Json after = await(client->from(QStringLiteral("daily_reports")).select(QStringLiteral("correction_status,correction_reason"))
                                 .eq(QStringLiteral("id"), id).single().execute());
    // The function's effect is read back from the report row.
    EXPECT_EQ(after, (Json{{"correction_status", "requested"}, {"correction_reason", "Falta la foto"}}));

    // Inserting a crew is allowed for the office, which creates a row to try deleting.
    const Json gone = await(client->from(QStringLiteral("crews")).insert({{"code", (crewCode + "-DEL").toStdString()}})
                                .select(QStringLiteral("id")).single().execute());
    // No policy lets the office delete crews: row-level security leaves nothing to delete.
    EXPECT_EQ(await(client->from(QStringLiteral("crews")).remove().eq(QStringLiteral("id"), gone["id"])
                        .select(QStringLiteral("code")).execute()),
              Json::array());
    // The service client acts past row-level security, so the same delete succeeds and returns the
    // removed row.
    const Json removed = await(admin->service().from(QStringLiteral("crews")).remove().eq(QStringLiteral("id"), gone["id"])
                                   .select(QStringLiteral("code")).execute());
    EXPECT_EQ(removed, Json::array({{{"code", (crewCode + "-DEL").toStdString()}}}));
}

// Each name holds characters with special meaning in URLs or filter syntax (commas, parentheses,
// &, =, +, %, ?, #, dots, colons), leading and trailing spaces, or multi-byte UTF-8.
TEST_F(SupabaseRestTest, ValuesWithReservedCharactersAndUtf8RoundTrip)
{
    const QStringList names = {QStringLiteral("Peña, Ávila (norte)"), QStringLiteral("a&b=c+d%20?#"),
                               QStringLiteral("dos.puntos: sí"), QStringLiteral(" espacio "), QStringLiteral("汉字 🚧")};
    Json rows = Json::array();
    // Codes take the form crewCode-0 to crewCode-4, so the like filter isolates this test's crews
    // and ordering by code matches list order.
    for (qsizetype i = 0; i < names.size(); ++i)
        rows.push_back({{"code", QStringLiteral("%1-%2").arg(crewCode).arg(i).toStdString()}, {"name", names[i].toStdString()}});
    await(client->from(QStringLiteral("crews")).insert(rows).execute());
    for (const QString &name : names) {
        // eq must match each name exactly once after encoding. The * in like acts as the wildcard.
        const Json byEq = await(client->from(QStringLiteral("crews")).select(QStringLiteral("name"))
                                    .eq(QStringLiteral("name"), name).like(QStringLiteral("code"), crewCode + QStringLiteral("-*")).execute());
        EXPECT_EQ(byEq, Json::array({{{"name", name.toStdString()}}})) << name.toStdString();
    }
    // Each QString is turned into a FilterValue so the whole list can go into one in() filter.
    std::vector<FilterValue> all(names.begin(), names.end());
    const Json byIn = await(client->from(QStringLiteral("crews")).select(QStringLiteral("name")).in(QStringLiteral("name"), all)
                                .like(QStringLiteral("code"), crewCode + QStringLiteral("-*"))
                                .order(QStringLiteral("code")).execute());
    // With single-digit suffixes, code order equals index order, so row i must carry names[i].
    ASSERT_EQ(byIn.size(), size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(byIn[i]["name"], names[i].toStdString());
}

TEST_F(SupabaseRestTest, ServerErrorsReachTheCaller)
{
    // Each case builds its query up front; nothing is sent until execute() runs in the loop.
    const struct {
        const char *name;
        PostgrestQuery query;
        int status;
        QString code;
        QString message;
    } cases[] = {
        {"unknown column in select", client->from(QStringLiteral("daily_reports")).select(QStringLiteral("id,nope")), 400,
         QStringLiteral("42703"), QStringLiteral("column daily_reports.nope does not exist")},
        {"unknown column in a filter", client->from(QStringLiteral("daily_reports")).select().eq(QStringLiteral("asphalt_nope"), 1), 400,
         QStringLiteral("42703"), QStringLiteral("column daily_reports.asphalt_nope does not exist")},
        {"unknown column written", client->from(QStringLiteral("crews")).insert({{"code", "X"}, {"productivity_nope", 1}}), 400,
         QStringLiteral("PGRST204"), QStringLiteral("Could not find the 'productivity_nope' column of 'crews' in the schema cache")},
        {"unknown table", client->from(QStringLiteral("nope")).select(), 404, QStringLiteral("PGRST205"),
         QStringLiteral("Could not find the table 'public.nope' in the schema cache")},
        {"duplicate key", client->from(QStringLiteral("crews")).insert({{"code", crewCode.toStdString()}}), 409,
         QStringLiteral("23505"), {}},
    };
    // Each failing query must throw a BackendError with the expected HTTP status and code.
    for (const auto &c : cases) {
        try {
            await(c.query.execute());
            ADD_FAILURE() << c.name << ": succeeded";
        } catch (const BackendError &e) {
            EXPECT_EQ(e.status(), c.status) << c.name;
            EXPECT_EQ(e.code(), c.code) << c.name;
            // An empty expected message, as in the duplicate-key case, skips the exact text check,
            // but some message must still be present.
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.message(), c.message) << c.name;
            }
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
        }
    }
    try {
        // An unknown function name must fail with the code below.
        await(client->rpc(QStringLiteral("no_such_function"), {{"x", 1}}));
        ADD_FAILURE() << "an unknown function succeeded";
    } catch (const BackendError &e) {
        EXPECT_EQ(e.code(), QStringLiteral("PGRST202"));
    }
    // A table name holding a semicolon and a space throws InvalidArgument rather than
    // BackendError.
    EXPECT_THROW(await(client->from(QStringLiteral("crews; drop")).select().execute()), InvalidArgument);
}

} // namespace
} // namespace zendrel::test
