// Synchronisation with nothing pending against the local stack: a worker whose crew has 500
// reports and an office user who reads 10,000. The *_Part benchmarks split a run into the pull
// (network and the conversion of rows), the conversion of rows alone (JSON) and the store's
// merge and replacement, to show where the time goes: network = Pull - Rows.
//
// Uses the stack named by DEVSTACK_ENV_FILE, or starts one of its own for the run. The office
// user reads every report of the stack, so give it a fresh one.

#include "core/sync/report_sync_coordinator.h"
#include "core/sync/report_sync_service.h"
#include "features/reports/data/local_report_store.h"
#include "platform/folders.h"
#include "platform/supabase/supabase_client.h"
#include "../tests/features/reports/data/store_fixtures.h"

#include "support/await.h"
#include "support/devstack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

using namespace zendrel;
using Json = nlohmann::ordered_json;

namespace {

// The worker's crew gets 500 reports. The other crew gets 9,500, so the office user reads 10,000
// in all.
constexpr int kCrewReports = 500;
constexpr int kAllReports = 10000;
// insertReports sends this many rows per request. 500 rows take one request, and 9,500 take ten,
// the last one with 500.
constexpr int kBatch = 1000;

template<typename T>
T run(QCoro::Task<T> task)
{
    // The one-hour limit covers both seeding and benchmark runs.
    return test::await(std::move(task), std::chrono::hours(1));
}

// Everything one user needs to synchronise: its profile, its signed-in client, and the service and
// coordinator built on that client.
struct Side {
    AccessProfile profile = AccessProfile({}, {}, AppRole::worker, std::nullopt, std::nullopt);
    std::shared_ptr<SupabaseClient> client;
    std::shared_ptr<ReportSyncService> service;
    std::shared_ptr<ReportSyncCoordinator> coordinator;
    Json rows; // what a pull reads, fetched once for the JSON part
};

struct World {
    test::Stack stack;
    std::unique_ptr<test::StackAdmin> admin;
    Side worker;
    Side office;
};
World *world = nullptr;

// Benchmark argument 0 selects the worker and 1 selects the office user. The ArgName labels the
// column "office".
Side &side(const benchmark::State &state) { return state.range(0) == 0 ? world->worker : world->office; }

// Rows of `count` realistic reports (about 2 kB of payload) of one crew, inserted with the service key.
void insertReports(const QString &crewId, const QString &crewCode, int count)
{
    for (int start = 0; start < count; start += kBatch) {
        Json rows = Json::array();
        // Dates cycle over 700 days: report i is dated i % 700 days after the base date.
        for (int i = start; i < std::min(count, start + kBatch); ++i) {
            DailyReport r = test::storedReport(DateTime::local(2024, 1, 1).addDays(i % 700));
            r.crewCode = crewCode;
            r.status = QStringLiteral("sent");
            r.sentAt = r.workDate;
            r.freezeProductivitySnapshot();
            rows.push_back({{"id", r.id.toStdString()},
                            {"crew_id", crewId.toStdString()},
                            {"crew_code", crewCode.toStdString()},
                            {"project_name", r.project.toStdString()},
                            {"dp_code", r.dp.toStdString()},
                            {"work_date", r.workDate.date().toString(Qt::ISODate).toStdString()},
                            {"workers", r.workers},
                            {"workday_type", "normal"},
                            {"status", "sent"},
                            {"payload", r.toJson()},
                            {"revision", 1}});
        }
        // Inserts go through the admin's service client with a five-minute limit per batch.
        run(world->admin->service().from(QStringLiteral("daily_reports")).insert(rows).timeout(std::chrono::minutes(5)).execute());
    }
}

// Signs the user in and builds its sync service and coordinator. It then reads, through that same
// client, every undeleted report it can see, in pages of the service's size, stopping at the first
// short page.
Side makeSide(const test::TestUser &user, AppRole role, std::optional<QString> crewId, std::optional<QString> crewCode)
{
    Side s;
    s.profile = AccessProfile(user.id, user.email, role, crewId, crewCode);
    s.client = std::make_shared<SupabaseClient>(world->stack.options());
    run(s.client->auth().signInWithPassword(user.email, user.password));
    s.service = std::make_shared<ReportSyncService>(s.client);
    s.coordinator = std::make_shared<ReportSyncCoordinator>(LocalReportStore(), s.service);
    for (qint64 from = 0;; from += ReportSyncService::pageSize) {
        const Json page = run(s.client->from(QStringLiteral("daily_reports")).select().isNull(QStringLiteral("deleted_at"))
                                  .order(QStringLiteral("work_date"), true, true)
                                  .range(from, from + ReportSyncService::pageSize - 1).execute());
        for (const Json &row : page)
            s.rows.push_back(row);
        if (int(page.size()) < ReportSyncService::pageSize)
            break;
    }
    return s;
}

void seed(World &w)
{
    w.admin = std::make_unique<test::StackAdmin>(w.stack);
    // Two crews with distinct tagged codes. Only the first is given to the worker.
    const QString code = QStringLiteral("BENCH-") + test::tag();
    const QString crew = w.admin->makeCrew(code);
    const QString otherCode = QStringLiteral("OTRA-") + test::tag();
    const QString other = w.admin->makeCrew(otherCode);
    insertReports(crew, code, kCrewReports);
    insertReports(other, otherCode, kAllReports - kCrewReports);
    w.worker = makeSide(w.admin->makeUser(QStringLiteral("worker"), crew), AppRole::worker, crew, code);
    // The office profile has no crew id or code.
    w.office = makeSide(w.admin->makeUser(QStringLiteral("office")), AppRole::office, std::nullopt, std::nullopt);
}

void BM_Synchronize(benchmark::State &state)
{
    Side &s = side(state);
    // The store is emptied, and the first synchronise fills it. The timed runs then find nothing
    // pending.
    run(LocalReportStore().replaceReports({}));
    run(s.coordinator->synchronize(s.profile)); // the first run fills the store
    for (auto _ : state)
        benchmark::DoNotOptimize(run(s.coordinator->synchronize(s.profile)));
    // The reports counter is the number of rows this user's client read in makeSide.
    state.counters["reports"] = double(s.rows.size());
}
BENCHMARK(BM_Synchronize)->Arg(0)->Arg(1)->ArgName("office")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Synchronize_Part_Pull(benchmark::State &state)
{
    Side &s = side(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(run(s.service->pull()));
}
BENCHMARK(BM_Synchronize_Part_Pull)->Arg(0)->Arg(1)->ArgName("office")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Synchronize_Part_Rows(benchmark::State &state)
{
    Side &s = side(state);
    // Converts the rows fetched in makeSide, so nothing here touches the network. Pull time minus
    // this time gives the network share.
    for (auto _ : state) {
        QList<DailyReport> reports;
        reports.reserve(qsizetype(s.rows.size()));
        for (const Json &row : s.rows)
            reports.append(ReportSyncService::reportFromRow(row));
        benchmark::DoNotOptimize(reports);
    }
}
BENCHMARK(BM_Synchronize_Part_Rows)->Arg(0)->Arg(1)->ArgName("office")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Synchronize_Part_Store(benchmark::State &state)
{
    Side &s = side(state);
    // The pull and initial fill happen once, outside the timed loop. Only the merge against the
    // stored reports is measured.
    const QList<DailyReport> cloud = run(s.service->pull());
    LocalReportStore store;
    run(store.replaceReports(cloud));
    for (auto _ : state) {
        // The lambda holds its own copy of the cloud list for each merge call.
        benchmark::DoNotOptimize(run(store.mergeReports(
            [cloud](QList<DailyReport> stored) { return ReportSyncCoordinator::merged(cloud, stored); })));
    }
}
BENCHMARK(BM_Synchronize_Part_Store)->Arg(0)->Arg(1)->ArgName("office")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    // Application folders point into the temporary directory for this run.
    AppFolders::setRootForTesting(dir.path());
    QString envFile = qEnvironmentVariable("DEVSTACK_ENV_FILE");
    const QString devstack = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../scripts/devstack"));
    const bool own = envFile.isEmpty();
    if (own) {
        envFile = dir.filePath(QStringLiteral("devstack.env"));
        if (QProcess::execute(devstack, {QStringLiteral("start"), QStringLiteral("--env-file"), envFile}) != 0) {
            std::fprintf(stderr, "the local stack did not start\n");
            return 1;
        }
        qputenv("SYNC_BENCH_ENV", envFile.toUtf8());
    }
    int status = 0;
    {
        // World lives in this block, so its clients are destroyed before a self-started stack is
        // stopped.
        World w;
        world = &w;
        try {
            qputenv("SYNC_BENCH_ENV", envFile.toUtf8());
            w.stack = test::Stack::fromEnv("SYNC_BENCH_ENV");
            seed(w);
            benchmark::RunSpecifiedBenchmarks();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "benchmark failed: %s\n", e.what());
            status = 1;
        }
        // The local store is closed once the benchmarks finish, whether or not they succeeded.
        run(LocalReportStore::closeForTesting());
        world = nullptr;
    }
    if (own)
        QProcess::execute(devstack, {QStringLiteral("stop"), QStringLiteral("--env-file"), envFile});
    benchmark::Shutdown();
    return status;
}
