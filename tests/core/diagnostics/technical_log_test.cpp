/*
 * Checks `TechnicalLogService`, which appends each event as one compact JSON line to a log file.
 * When its client is signed in, it also writes a row to the backend's `technical_events` table.
 * File tests run without a client under a `ScopedAppRoot`, while backend tests use users made on
 * the test stack. The checks cover the key order and contents of a line, and appending after
 * earlier content. They also cover concurrent records, both direct and from `recordFailure` on
 * other threads once the service is the failure sink, a folder that cannot be made, and reading
 * recent events as office.
 */
#include "common/clock.h"
#include "common/failures.h"
#include "core/config/app_info.h"
#include "core/diagnostics/technical_log_service.h"
#include "platform/folders.h"
#include "support/await.h"
#include "support/devstack.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace zendrel;
using namespace zendrel::test;

namespace {

using Json = nlohmann::ordered_json;

// The keys of a file line, in the order they are written; a backend row has more columns, such as
// `user_id`.
const std::vector<std::string> kFileKeys = {"area", "severity", "message", "app_version", "device", "details", "created_at"};

std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

// The lines of the technical log file, each without its line feed.
QList<QByteArray> fileLines()
{
    QFile file(TechnicalLogService::logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A trailing line feed leaves an empty last item after the split; it is dropped so the count
    // matches the events.
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Where the log's folders would go is taken by a file, so they cannot be made.
void blockLogFolder()
{
    ASSERT_TRUE(QDir().mkpath(AppFolders::support()));
    QFile blocker(QDir(AppFolders::support()).filePath(QStringLiteral("Zendrel")));
    // The file is created empty and closed when `blocker` goes out of scope; it only has to exist.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

class TechnicalLogFile : public ::testing::Test {
protected:
    ScopedAppRoot root;
};

TEST_F(TechnicalLogFile, EachEventIsOneCompactLineAppendedInItsOrderOfKeys)
{
    // A line left by an earlier run stays: the file is only ever appended to.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(TechnicalLogService::logFilePath()).absolutePath()));
    {
        QFile earlier(TechnicalLogService::logFilePath());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("{\"area\":\"earlier\"}\n");
    }
    TechnicalLogService log; // local mode
    // The clock is fixed at 10:15:30.250 UTC, which `created_at` shows below.
    const ScopedClock clock(DateTime::utc(2026, 3, 4, 10, 15, 30, 250));
    // The third argument goes into details as stack, after the caller's own keys. An empty one
    // gives an empty stack.
    await(log.record(QStringLiteral("report_sync"), QStringLiteral("Sin conexión"), QStringLiteral("NetworkError"),
                     {{"report_id", "r-1"}}));
    // Severity defaults to error; this call passes warning.
    await(log.record(QStringLiteral("app_update"), QStringLiteral("build"), QString(), Json::object(),
                     QStringLiteral("warning")));

    const QList<QByteArray> lines = fileLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "{\"area\":\"earlier\"}");
    const Json first = Json::parse(lines[1].toStdString());
    // Dumping the parsed line gives the same text only if it was written without spaces or
    // indentation.
    EXPECT_EQ(lines[1].toStdString(), first.dump()) << "compact JSON";
    EXPECT_EQ(keysOf(first), kFileKeys);
    EXPECT_EQ(first["area"], "report_sync");
    EXPECT_EQ(first["severity"], "error");
    EXPECT_EQ(first["message"], "Sin conexión");
    EXPECT_EQ(first["app_version"], AppInfo::versionWithBuild().toStdString());
    // `device` is `AppInfo`'s platform name, windows.
    EXPECT_EQ(first["device"], "windows");
    EXPECT_EQ(first["details"].dump(), R"({"report_id":"r-1","stack":"NetworkError"})");
    EXPECT_EQ(first["created_at"], "2026-03-04T10:15:30.250Z");
    const Json second = Json::parse(lines[2].toStdString());
    EXPECT_EQ(second["severity"], "warning");
    EXPECT_EQ(second["details"].dump(), R"({"stack":""})");
}

TEST_F(TechnicalLogFile, AFileThatCannotBeWrittenIsNotTheCallersProblem)
{
    blockLogFolder();
    TechnicalLogService log;
    EXPECT_NO_THROW(await(log.record(QStringLiteral("report_sync"), QStringLiteral("x"), QString())));
    EXPECT_TRUE(fileLines().isEmpty());
}

TEST_F(TechnicalLogFile, OverlappingRecordsFromAnyThreadEachAppendOneWholeLine)
{
    auto log = std::make_shared<TechnicalLogService>();
    const FailureSink previous = log->installAsFailureSink();
    // The filter silences the zendrel categories while the records run and is reset before the
    // checks.
    QLoggingCategory::setFilterRules(QStringLiteral("zendrel.*=false")); // forty long messages on the console
    // Long lines, so that appends cut in pieces would show.
    const QString filler(100000, QLatin1Char('x'));
    std::set<std::string> expected;
    std::vector<Started<void>> direct;
    for (int i = 0; i < 20; ++i) {
        const QString message = QStringLiteral("direct %1 ").arg(i) + filler;
        expected.insert(message.toStdString());
        // Each record is started and not awaited, so the twenty calls overlap.
        direct.push_back(start(log->record(QStringLiteral("report_sync"), message, QString())));
    }
    // Workers that fail report through recordFailure, which hands the record to the log's thread.
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i)
            expected.insert((QStringLiteral("thread %1 %2 ").arg(t).arg(i) + filler).toStdString());
        // `t` and `filler` are copied into each thread's lambda.
        workers.emplace_back(QThread::create([t, filler] {
            for (int i = 0; i < 10; ++i)
                recordFailure(area::reportStore, QStringLiteral("thread %1 %2 ").arg(t).arg(i) + filler);
        }));
        workers.back()->start();
    }
    for (auto &worker : workers)
        worker->wait();
    // All 60 events must appear within 20 s. Those from other threads are handed over and may
    // arrive later, so the line count is polled.
    const bool all = waitUntil([&] { return fileLines().size() >= qsizetype(expected.size()); }, std::chrono::seconds(20));
    // The previous sink and the log filter are restored before the assertion, so a failed check
    // returns without leaving them changed.
    setFailureSink(previous);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_TRUE(all) << fileLines().size() << " lines";

    std::set<std::string> seen;
    for (const QByteArray &line : fileLines()) {
        // With exceptions off, a line that is not whole JSON parses to a discarded value instead
        // of throwing.
        const Json event = Json::parse(line.toStdString(), nullptr, false);
        ASSERT_FALSE(event.is_discarded()) << "a line that is not one whole event";
        seen.insert(event["message"].get<std::string>());
    }
    EXPECT_EQ(seen, expected);
    // Set equality alone would miss duplicated lines, so the line count is checked too.
    EXPECT_EQ(fileLines().size(), qsizetype(expected.size()));
}

class TechnicalLogBackend : public StackTest {
protected:
    void SetUp() override
    {
        StackTest::SetUp();
        if (IsSkipped())
            return;
        // Each test gets a fresh worker user; `SetUp` returns early when the stack skipped the
        // test.
        worker = admin->makeUser(QStringLiteral("worker"));
    }

    // The backend's rows with this message, as the service role sees them.
    Json rowsWith(const QString &message)
    {
        return await(admin->service().from(QStringLiteral("technical_events")).select().eq(QStringLiteral("message"), message).execute());
    }

    ScopedAppRoot root;
    TestUser worker;
};

TEST_F(TechnicalLogBackend, SignedInTheBackendRowCarriesTheUserAndTheFileLineDoesNot)
{
    TechnicalLogService log(signedIn(worker));
    // The message carries `tag()`, and rows are then looked up by that exact message.
    const QString message = QStringLiteral("Sin conexión ") + tag();
    await(log.record(QStringLiteral("report_sync"), message, QStringLiteral("NetworkError"), {{"report_id", "r-7"}}));

    const QList<QByteArray> lines = fileLines();
    ASSERT_EQ(lines.size(), 1);
    const Json line = Json::parse(lines[0].toStdString());
    EXPECT_EQ(keysOf(line), kFileKeys) << "no user_id in the file";

    const Json rows = rowsWith(message);
    ASSERT_EQ(rows.size(), 1u);
    const Json &row = rows[0];
    EXPECT_EQ(row["user_id"], worker.id.toStdString());
    for (const char *key : {"area", "severity", "message", "app_version", "device"})
        EXPECT_EQ(row[key], line[key]) << key;
    // The backend keeps JSON objects in an order of its own.
    EXPECT_EQ(nlohmann::json::parse(row["details"].dump()), nlohmann::json::parse(line["details"].dump()));
    // `created_at` is compared as parsed instants, since the backend may write the same instant in
    // another text form.
    EXPECT_EQ(DateTime::parse(QString::fromStdString(row["created_at"].get<std::string>())),
              DateTime::parse(QString::fromStdString(line["created_at"].get<std::string>())));
}

TEST_F(TechnicalLogBackend, AFolderThatCannotBeMadeDoesNotStopTheBackendCopy)
{
    blockLogFolder();
    TechnicalLogService log(signedIn(worker));
    const QString message = QStringLiteral("Disco lleno ") + tag();
    // The blocked folder stops the file line, yet the backend row is still written with the user.
    await(log.record(QStringLiteral("report_sync"), message, QString()));
    EXPECT_TRUE(fileLines().isEmpty());
    const Json rows = rowsWith(message);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["user_id"], worker.id.toStdString());
}

TEST_F(TechnicalLogBackend, SignedOutOnlyTheFileIsWritten)
{
    std::shared_ptr<SupabaseClient> client = stack.client();
    // After `initialize` the client has no session, so `record` writes only the file.
    await(client->initialize());
    ASSERT_FALSE(client->auth().isSignedIn());
    TechnicalLogService log(client);
    const QString message = QStringLiteral("Sin sesión ") + tag();
    await(log.record(QStringLiteral("report_sync"), message, QString()));
    EXPECT_EQ(fileLines().size(), 1);
    EXPECT_TRUE(rowsWith(message).empty());
}

TEST_F(TechnicalLogBackend, RecentGivesTheOfficeTheLatestEventsNewestFirst)
{
    TechnicalLogService workerLog(signedIn(worker));
    const QString older = QStringLiteral("Primero ") + tag();
    const QString newer = QStringLiteral("Segundo ") + tag();
    await(workerLog.record(QStringLiteral("report_sync"), older, QString()));
    await(workerLog.record(QStringLiteral("office_dashboard"), newer, QString(), Json::object(), QStringLiteral("warning")));

    TechnicalLogService officeLog(signedIn(admin->makeUser(QStringLiteral("office"))));
    // `recent` is read as the office user. The checks expect at most 100 rows, newest first, with
    // every column including `id`.
    const Json rows = await(officeLog.recent());
    ASSERT_GE(rows.size(), 2u);
    EXPECT_LE(rows.size(), 100u);
    // `newer` was recorded second, so it comes first.
    EXPECT_EQ(rows[0]["message"], newer.toStdString());
    EXPECT_EQ(rows[1]["message"], older.toStdString());
    EXPECT_EQ(rows[0]["user_id"], worker.id.toStdString());
    EXPECT_TRUE(rows[0].contains("id")) << "all columns";
}

} // namespace
