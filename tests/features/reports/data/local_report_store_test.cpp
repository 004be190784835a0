/*
 * Tests LocalReportStore against its SQLite file. The tests cover first use (creating the folder,
 * schema and WAL mode, plus the one-time import of legacy preferences entries), the order of
 * loaded reports, and how saveReport, saveDraft, deleteReport and replaceReports change rows and
 * the current_draft_id entry in app_state. They also cover failures and what each leaves behind:
 * bad legacy entries or preferences file, unreadable payloads, blocked openings, a newer schema,
 * and an injected fault. RawDatabase opens the same file directly to inspect or corrupt rows.
 * restart() closes the shared store so the next operation reopens the file, as a new launch would.
 */
#include "features/reports/data/local_report_store.h"

#include "common/clock.h"
#include "features/reports/data/report_database.h"
#include "platform/folders.h"
#include "platform/preferences.h"
#include "store_fixtures.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

using namespace zendrel;
using zendrel::test::await;
using zendrel::test::RawDatabase;
using zendrel::test::storedReport;

namespace {

QStringList idsOf(const QList<DailyReport> &reports)
{
    QStringList ids;
    for (const auto &r : reports)
        ids << r.id;
    return ids;
}

// Compact JSON text, used to write the legacy entries and to compare the stored payload column
// character for character.
QString jsonText(const nlohmann::ordered_json &json) { return QString::fromStdString(json.dump()); }

// Every test starts with a fresh data folder and a closed store, as on a fresh machine.
class LocalReportStoreTest : public ::testing::Test {
protected:
    void SetUp() override { await(LocalReportStore::closeForTesting()); }
    void TearDown() override { await(LocalReportStore::closeForTesting()); }

    // Opens a separate connection on each call.
    RawDatabase raw() { return RawDatabase(LocalReportStore::databasePath()); }
    // Starts the program again: the next operation opens the file anew.
    void restart() { await(LocalReportStore::closeForTesting()); }

    zendrel::test::ScopedAppRoot root;
    LocalReportStore store;
};

TEST_F(LocalReportStoreTest, FirstUseCreatesFolderFileSchemaAndImportsLegacyReportsInWorkDateOrder)
{
    // The legacy list holds late before early, and the draft has a work date between them.
    DailyReport late = storedReport(DateTime::local(2024, 5, 20));
    DailyReport early = storedReport(DateTime::local(2024, 5, 2));
    DailyReport draft = storedReport(DateTime::local(2024, 5, 10));
    draft.other = QStringLiteral("borrador antiguo");
    Preferences::shared().setString("zendrel_reports_v1",
                                    jsonText(nlohmann::ordered_json::array({late.toJson(), early.toJson()})));
    Preferences::shared().setString("zendrel_draft_v1", jsonText(draft.toJson()));
    {
        // The fixed clock makes the import timestamp exactly "2024-06-01T08:30:00.000Z".
        const ScopedClock clock(DateTime::utc(2024, 6, 1, 8, 30));
        // The data folder does not exist until the first store operation.
        ASSERT_FALSE(QFileInfo::exists(QDir(AppFolders::data()).filePath("Zendrel")));

        const auto loaded = await(store.loadReports());
        // The legacy draft is imported as a report too, and all three come back sorted by work
        // date.
        EXPECT_EQ(idsOf(loaded), QStringList({early.id, draft.id, late.id}));
        // Imported as they were: not touched.
        EXPECT_EQ(loaded.at(0), early);
        EXPECT_EQ(loaded.at(2), late);
    }
    EXPECT_EQ(await(store.loadDraft()), std::optional<DailyReport>(draft));
    ASSERT_TRUE(QFileInfo::exists(QDir(AppFolders::data()).filePath("Zendrel/zendrel.sqlite3")));

    auto db = raw();
    EXPECT_EQ(db.integer("PRAGMA user_version"), 1);
    EXPECT_EQ(db.text("PRAGMA journal_mode"), "wal");
    // Ordering by rowid lists objects in creation order.
    EXPECT_EQ(db.text("SELECT group_concat(type || ':' || name, ' ') FROM "
                      "(SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid)"),
              "table:reports index:reports_work_date_idx table:app_state");
    EXPECT_EQ(db.text("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, ', ') "
                      "FROM pragma_table_info('reports')"),
              "id TEXT 0 1, status TEXT 1 0, sync_state TEXT 1 0, work_date TEXT 1 0, updated_at TEXT 1 0, "
              "payload TEXT 1 0");
    EXPECT_EQ(db.text("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, ', ') "
                      "FROM pragma_table_info('app_state')"),
              "key TEXT 0 1, value TEXT 0 0");
    EXPECT_EQ(db.text("SELECT value FROM app_state WHERE key = 'legacy_shared_preferences_imported'"),
              "2024-06-01T08:30:00.000Z");
    EXPECT_EQ(db.text("SELECT value FROM app_state WHERE key = 'current_draft_id'"), draft.id);

    // The indexed columns follow the payload.
    SqliteStatement row(db.db(), "SELECT status, sync_state, work_date, updated_at, payload FROM reports WHERE id = ?1");
    row.bind(1, early.id);
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.text(0), "draft");
    EXPECT_EQ(row.text(1), "local");
    // work_date is local time with microseconds and no zone, while updated_at below is UTC ending
    // in 'Z'.
    EXPECT_EQ(row.text(2), "2024-05-02T00:00:00.000000");
    EXPECT_EQ(row.text(3), ReportDatabase::columnTime(early.updatedAt.toUtc()));
    EXPECT_TRUE(row.text(3).endsWith('Z'));
    EXPECT_EQ(row.text(4), jsonText(early.toJson()));

    // The preferences entries stay where they were.
    EXPECT_TRUE(Preferences::shared().contains("zendrel_reports_v1"));
    EXPECT_TRUE(Preferences::shared().contains("zendrel_draft_v1"));
}

// Each case checks that report A loads before report B, with both stored in reverse order.
TEST_F(LocalReportStoreTest, ReportsComeBackByWorkDateThenByLastChange)
{
    struct Case {
        const char *name;
        DateTime workDateA, updatedA, workDateB, updatedB; // expected order: A before B
    };
    const Case cases[] = {
        {"earlier work date first, whatever the change",
         DateTime::local(2024, 3, 1), DateTime::utc(2024, 3, 9), DateTime::local(2024, 3, 2), DateTime::utc(2024, 3, 3)},
        {"same work date: older change first",
         DateTime::local(2024, 3, 1), DateTime::utc(2024, 3, 1, 9), DateTime::local(2024, 3, 1), DateTime::utc(2024, 3, 1, 10)},
        {"same millisecond: microseconds decide",
         DateTime::local(2024, 3, 1), DateTime::utc(2024, 3, 1, 9, 0, 0, 123),
         DateTime::local(2024, 3, 1), DateTime::utc(2024, 3, 1, 9, 0, 0, 123, 456)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DailyReport a = storedReport(c.workDateA);
        a.updatedAt = c.updatedA;
        DailyReport b = storedReport(c.workDateB);
        b.updatedAt = c.updatedB;
        // Stored in the wrong order, both ways round.
        await(store.replaceReports({b, a}));
        EXPECT_EQ(idsOf(await(store.loadReports())), QStringList({a.id, b.id}));
    }
}

TEST_F(LocalReportStoreTest, SavingTouchesTheCallersReportWhileReplacingKeepsUpdatedAt)
{
    DailyReport report = storedReport(DateTime::local(2024, 4, 8));
    const DateTime original = DateTime::utc(2024, 4, 8, 7);
    report.updatedAt = original;

    // replaceReports stores updatedAt exactly as given.
    await(store.replaceReports({report}));
    EXPECT_EQ(await(store.loadReports()).at(0).updatedAt, original);

    {
        const ScopedClock clock(DateTime::utc(2024, 4, 8, 12, 0, 0, 5));
        // saveReport stamps the clock's time into the caller's own report object, as the next
        // check shows.
        await(store.saveReport(report));
    }
    EXPECT_TRUE(report.updatedAt.identical(DateTime::utc(2024, 4, 8, 12, 0, 0, 5)));

    // Saved again with new content and the same id: one row, the newer content.
    report.other = QStringLiteral("segunda versión");
    {
        const ScopedClock clock(DateTime::utc(2024, 4, 8, 13));
        await(store.saveReport(report));
    }
    const auto loaded = await(store.loadReports());
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.at(0), report);
    EXPECT_EQ(loaded.at(0).other, "segunda versión");
    EXPECT_TRUE(loaded.at(0).updatedAt.identical(DateTime::utc(2024, 4, 8, 13)));
    // A second save with the same id replaces the row instead of adding one.
    EXPECT_EQ(raw().integer("SELECT count(*) FROM reports"), 1);
    // saveReport never moves the draft pointer.
    EXPECT_EQ(await(store.loadDraft()), std::nullopt);
}

TEST_F(LocalReportStoreTest, DraftPointerFollowsSaveDraftAndDeleteReport)
{
    DailyReport draft = storedReport(DateTime::local(2024, 2, 1));
    DailyReport other = storedReport(DateTime::local(2024, 2, 2));
    await(store.saveDraft(draft));
    await(store.saveReport(other));
    EXPECT_EQ(await(store.loadDraft()), std::optional<DailyReport>(draft));

    // Deleting another report keeps the pointer.
    await(store.deleteReport(other.id));
    EXPECT_EQ(await(store.loadDraft()), std::optional<DailyReport>(draft));
    EXPECT_EQ(await(store.currentDraftId()), std::optional<QString>(draft.id));
    EXPECT_EQ(idsOf(await(store.loadReports())), QStringList({draft.id}));

    // Deleting the draft removes it and its pointer.
    await(store.deleteReport(draft.id));
    EXPECT_EQ(await(store.loadDraft()), std::nullopt);
    EXPECT_EQ(await(store.currentDraftId()), std::nullopt);
    // The key's row is deleted, not blanked.
    EXPECT_EQ(raw().integer("SELECT count(*) FROM app_state WHERE key = 'current_draft_id'"), 0);

    // A later report of that id does not become the draft again by itself.
    await(store.saveReport(draft));
    EXPECT_EQ(await(store.loadDraft()), std::nullopt);
}

TEST_F(LocalReportStoreTest, ReplaceReportsEmptiesReportsButKeepsAppState)
{
    DailyReport draft = storedReport(DateTime::local(2024, 2, 1));
    await(store.saveDraft(draft));
    DailyReport other = storedReport(DateTime::local(2024, 2, 3));
    await(store.saveReport(other));

    // Only the reports table is emptied; both app_state keys survive.
    await(store.replaceReports({}));
    EXPECT_TRUE(await(store.loadReports()).isEmpty());
    // The pointer stays and names a missing report: no draft.
    EXPECT_EQ(await(store.loadDraft()), std::nullopt);
    EXPECT_EQ(raw().text("SELECT value FROM app_state WHERE key = 'current_draft_id'"), draft.id);
    EXPECT_TRUE(raw().text("SELECT value FROM app_state WHERE key = 'legacy_shared_preferences_imported'"));

    // The report coming back (from the backend) is the draft again.
    await(store.replaceReports({draft}));
    EXPECT_EQ(await(store.loadDraft()), std::optional<DailyReport>(draft));
}

TEST_F(LocalReportStoreTest, ASecondStartDoesNotImportAgain)
{
    DailyReport legacy = storedReport(DateTime::local(2023, 12, 1));
    Preferences::shared().setString("zendrel_reports_v1", jsonText(nlohmann::ordered_json::array({legacy.toJson()})));
    EXPECT_EQ(idsOf(await(store.loadReports())), QStringList({legacy.id}));
    await(store.deleteReport(legacy.id));

    // The legacy entry is still in the preferences, but the import marker stops a second import,
    // so the deleted report stays deleted.
    restart();
    EXPECT_TRUE(await(store.loadReports()).isEmpty());
}

TEST_F(LocalReportStoreTest, AMalformedLegacyEntryImportsNothingAndTheNextStartRetries)
{
    const DailyReport good = storedReport(DateTime::local(2023, 11, 5));
    auto wrongWorkers = good.toJson();
    wrongWorkers["id"] = newUuid().toStdString();
    // A double where an integer is required.
    wrongWorkers["workers"] = 5.0;
    auto noWorkDate = good.toJson();
    noWorkDate["id"] = newUuid().toStdString();
    noWorkDate.erase("workDate");

    struct Case {
        const char *name;
        std::optional<QString> reports;
        std::optional<QString> draft;
    };
    const QString goodList = jsonText(nlohmann::ordered_json::array({good.toJson()}));
    const Case cases[] = {
        {"reports not JSON", QStringLiteral("[{\"id\": "), std::nullopt},
        {"reports not a list", jsonText(good.toJson()), std::nullopt},
        {"an element not an object", jsonText(nlohmann::ordered_json::array({good.toJson(), "texto"})), std::nullopt},
        {"an element with a wrong kind", jsonText(nlohmann::ordered_json::array({good.toJson(), wrongWorkers})),
         std::nullopt},
        {"an element without work date", jsonText(nlohmann::ordered_json::array({good.toJson(), noWorkDate})),
         std::nullopt},
        {"a malformed draft after good reports", goodList, jsonText(noWorkDate)},
        {"a draft that is a list", goodList, goodList},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root and a closed store, so the import runs again on the first
        // operation.
        const zendrel::test::ScopedAppRoot caseRoot;
        restart();
        if (c.reports)
            Preferences::shared().setString("zendrel_reports_v1", *c.reports);
        if (c.draft)
            Preferences::shared().setString("zendrel_draft_v1", *c.draft);

        // The operation that opened the store fails with the reading error...
        try {
            await(store.loadReports());
            ADD_FAILURE() << "the import did not fail";
        } catch (const FormatError &e) {
            // The error names the preferences key that failed; in the draft cases the reports list
            // is valid, so the draft key is expected.
            EXPECT_TRUE(e.message().contains(c.draft ? "zendrel_draft_v1" : "zendrel_reports_v1")) << e.what();
        }
        // ...nothing is half-imported...
        EXPECT_EQ(raw().integer("SELECT count(*) FROM reports"), 0);
        // No import marker was written, so the next start tries again.
        EXPECT_EQ(raw().integer("SELECT count(*) FROM app_state"), 0);
        // ...the connection serves the next operations...
        DailyReport fresh = storedReport(DateTime::local(2024, 1, 1));
        await(store.saveReport(fresh));
        EXPECT_EQ(idsOf(await(store.loadReports())), QStringList({fresh.id}));

        // ...and the next start imports once the entries are readable.
        Preferences::shared().setString("zendrel_reports_v1", goodList);
        Preferences::shared().remove("zendrel_draft_v1");
        restart();
        // The good legacy report (2023-11-05) sorts before the fresh one (2024-01-01).
        EXPECT_EQ(idsOf(await(store.loadReports())), QStringList({good.id, fresh.id}));
        EXPECT_TRUE(raw().text("SELECT value FROM app_state WHERE key = 'legacy_shared_preferences_imported'"));
        // Closes the store before caseRoot goes out of scope.
        restart();
    }
}

TEST_F(LocalReportStoreTest, AnUnreadablePreferencesFileIsNotTakenForNoLegacyReports)
{
    const DailyReport legacy = storedReport(DateTime::local(2023, 10, 2));
    Preferences::shared().setString("zendrel_reports_v1", jsonText(nlohmann::ordered_json::array({legacy.toJson()})));
    const QString path = Preferences::defaultPath();
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray good = original.readAll();
    original.close();
    {
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A file cut in half cannot be parsed, which must not be read as having no legacy entries.
        broken.write(good.left(good.size() / 2));
    }

    EXPECT_THROW(await(store.loadReports()), StorageError);
    // The import marker stays unset, so the import runs once the file reads again.
    EXPECT_FALSE(raw().text("SELECT value FROM app_state WHERE key = 'legacy_shared_preferences_imported'"));

    // Once the file reads again, the next start imports what it holds.
    {
        QFile repaired(path);
        ASSERT_TRUE(repaired.open(QIODevice::WriteOnly | QIODevice::Truncate));
        repaired.write(good);
    }
    restart();
    EXPECT_EQ(idsOf(await(store.loadReports())), QStringList({legacy.id}));
}

TEST_F(LocalReportStoreTest, AnUnreadablePayloadFailsTheWholeLoadNamingTheReport)
{
    DailyReport fine = storedReport(DateTime::local(2024, 1, 1));
    DailyReport broken = storedReport(DateTime::local(2024, 1, 2));
    await(store.saveReport(fine));
    // The broken report is also the draft, so loadDraft reads the same payload.
    await(store.saveDraft(broken));

    struct Case {
        const char *name;
        const char *payload;
        const char *expected; // part of the reader's own message
    };
    const Case cases[] = {
        {"not JSON", "{\"id\": \"x\", ", "parse error"},
        {"wrong kind of value", nullptr, "workers"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string payload;
        if (c.payload) {
            payload = c.payload;
        } else {
            auto json = broken.toJson();
            json["workers"] = "cinco";
            payload = json.dump();
        }
        {
            auto db = raw();
            // Corrupts the stored payload through a separate connection.
            SqliteStatement(db.db(), "UPDATE reports SET payload = ?1 WHERE id = ?2")
                .bind(1, std::string_view(payload))
                .bind(2, broken.id)
                .run();
        }
        for (int op = 0; op < 2; ++op) {
            try {
                if (op == 0)
                    await(store.loadReports());
                else
                    await(store.loadDraft());
                ADD_FAILURE() << "the unreadable payload was not reported";
            } catch (const FormatError &e) {
                // Both loadReports and loadDraft fail with the report's id and the JSON reader's
                // own message.
                EXPECT_TRUE(e.message().contains(broken.id)) << e.what();
                EXPECT_TRUE(e.message().contains(c.expected)) << e.what();
            }
        }
    }
}

TEST_F(LocalReportStoreTest, AFailedOpeningIsForgottenAndTheNextOperationTriesAgain)
{
    const QString folder = QDir(AppFolders::data()).filePath("Zendrel");
    struct Case {
        const char *name;
        std::function<void()> block;
        std::function<void()> unblock;
        const char *expected;
    };
    const Case cases[] = {
        {"the folder is a file",
         [&] {
             QDir().mkpath(AppFolders::data());
             QFile f(folder);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         [&] { QFile::remove(folder); }, "No se pudo crear la carpeta"},
        {"the file is not a database",
         [&] {
             QDir().mkpath(folder);
             QFile f(LocalReportStore::databasePath());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // 8192 bytes of 'x' do not form a SQLite header.
             f.write(QByteArray(8192, 'x'));
         },
         [&] { QFile::remove(LocalReportStore::databasePath()); }, "file is not a database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.block();
        // Two first callers share the opening and both see its error.
        auto first = store.loadReports();
        auto second = store.loadDraft();
        for (int i = 0; i < 2; ++i) {
            try {
                if (i == 0)
                    await(std::move(first));
                else
                    await(std::move(second));
                ADD_FAILURE() << "opening did not fail";
            } catch (const StorageError &e) {
                EXPECT_TRUE(e.message().contains(c.expected)) << e.what();
            }
        }
        // After unblocking, the next operation opens the store again, because the failed opening
        // is not kept.
        c.unblock();
        DailyReport report = storedReport(DateTime::local(2024, 1, 1));
        await(store.saveReport(report));
        EXPECT_EQ(idsOf(await(store.loadReports())), QStringList({report.id}));
    }
}

TEST_F(LocalReportStoreTest, OverlappingUnawaitedDraftSavesStoreTheLastEdit)
{
    // First while the store is still opening, then on an open store.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "during the opening" : "when open");
        DailyReport draft = storedReport(DateTime::local(2024, 7, 1));
        // 40 saves are started without awaiting, each with the next edit number.
        std::vector<QCoro::Task<>> saves;
        for (int edit = 1; edit <= 40; ++edit) {
            draft.other = QStringLiteral("edición %1").arg(edit);
            draft.workers = edit;
            saves.push_back(store.saveDraft(draft)); // started, not awaited
        }
        // In round 0 the store is closed by SetUp, so every save waits on the same opening. In
        // either round, the load must see the 40th edit.
        const auto loaded = await(store.loadDraft());
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->other, "edición 40");
        EXPECT_EQ(*loaded, draft);
        // Awaited at the end so that no save outlives its round.
        for (auto &save : saves)
            await(std::move(save));
    }
}

} // namespace

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // Empty when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(LocalReportStoreTest, ADatabaseOfANewerSchemaFailsToOpenAndIsLeftByteForByte)
{
    DailyReport first = storedReport(DateTime::local(2026, 1, 1, 8));
    await(store.saveReport(first));
    restart();
    {
        RawDatabase db = raw();
        db.exec("PRAGMA user_version = 2");
        // In DELETE mode the whole database is in the main file, so comparing its bytes covers
        // every change.
        db.exec("PRAGMA journal_mode=DELETE"); // a newer version may keep its file in any journal mode
    }
    const QByteArray before = fileBytes(LocalReportStore::databasePath());
    ASSERT_FALSE(before.isEmpty());

    try {
        await(store.loadReports());
        FAIL() << "a newer schema must not open";
    } catch (const StorageError &e) {
        EXPECT_TRUE(e.message().contains("versión más nueva")) << e.message().toStdString();
    }
    DailyReport second = storedReport(DateTime::local(2026, 1, 2, 8));
    // Operations after the refused opening fail as well, not just the first.
    EXPECT_THROW(await(store.saveDraft(second)), StorageError)
        << "every later operation is refused too";
    restart();
    // Refusing the newer schema left every byte of the file unchanged.
    EXPECT_EQ(fileBytes(LocalReportStore::databasePath()), before);
}

TEST_F(LocalReportStoreTest, TheFaultHookFailsExactlyTheNthOperation)
{
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        // Operation n, counted from 0 after this call, fails with the given message; the others
        // succeed.
        LocalReportStore::failOperationForTesting(n, QStringLiteral("disco lleno"));
        std::vector<bool> failed;
        for (int i = 0; i < 4; ++i) {
            DailyReport r = storedReport(DateTime::local(2026, 1, 1 + i, 8));
            try {
                await(store.saveReport(r));
                failed.push_back(false);
            } catch (const StorageError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("disco lleno"));
                failed.push_back(true);
            }
        }
        std::vector<bool> expected(4, false);
        expected[std::size_t(n)] = true;
        EXPECT_EQ(failed, expected);
        // The root lives across rounds, so each round adds 3 more stored reports: 3, 6, then 9.
        // The load itself succeeds because the hook's one failure is already spent.
        EXPECT_EQ(await(store.loadReports()).size(), 3 * (n + 1));
    }
}

} // namespace
