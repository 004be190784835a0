// The local report store with 10,000 reports (the loads also with 50,000, an office after a few
// years): the editor's full load, one draft save (its durable commit), and the synchroniser's
// replacement of every row. The *_Part benchmarks split the load and the save into their pieces,
// to show where the time goes; the argument is the number of stored reports.

#include "features/reports/data/local_report_store.h"
#include "features/reports/data/report_database.h"
#include "platform/folders.h"
#include "../tests/features/reports/data/store_fixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include "support/await.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <stdexcept>

using namespace zendrel;

namespace {

constexpr int kReports = 10000;

// Benchmarks wait as tests do: the event loop runs until the task ends, with no time limit
// that could leave a task writing into a finished iteration.
template<typename T>
T run(QCoro::Task<T> task)
{
    return test::await(std::move(task), std::chrono::hours(1));
}

QList<DailyReport> sampleReports(int count = kReports)
{
    static QList<DailyReport> reports;
    if (reports.size() != count) {
        reports.clear();
        reports.reserve(count);
        for (int i = 0; i < count; ++i) {
            DailyReport r = test::storedReport(DateTime::local(2023, 1, 1).addDays(i % 700));
            r.updatedAt = DateTime::utc(2024, 1, 1).addMicroseconds(std::int64_t(i) * 1000003);
            reports.append(r);
        }
    }
    return reports;
}

// The store's own file in the benchmark's data folder, holding `count` reports.
void fillStore(int count = kReports)
{
    static int filled = 0;
    if (filled == count)
        return;
    LocalReportStore store;
    run(store.replaceReports(sampleReports(count)));
    filled = count;
}

int storedCount(const benchmark::State &state) { return static_cast<int>(state.range(0)); }

void BM_LoadReports(benchmark::State &state)
{
    const int count = storedCount(state);
    fillStore(count);
    LocalReportStore store;
    for (auto _ : state) {
        auto reports = run(store.loadReports());
        if (reports.size() != count)
            throw std::runtime_error("wrong count");
        benchmark::DoNotOptimize(reports);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The pieces of a load, on a second connection to the same file: the whole load without the
// worker hop, the SQL read alone, the general JSON parse alone, the reading of parsed JSON alone,
// and the fast reader on one thread.
void BM_LoadReports_Part_Direct(benchmark::State &state)
{
    fillStore(storedCount(state));
    ReportDatabase db(LocalReportStore::databasePath());
    for (auto _ : state)
        benchmark::DoNotOptimize(db.loadReports());
}

void BM_LoadReports_Part_SqlRead(benchmark::State &state)
{
    fillStore(storedCount(state));
    SqliteDatabase db(LocalReportStore::databasePath());
    for (auto _ : state) {
        SqliteStatement st(db, "SELECT id, payload FROM reports ORDER BY work_date ASC, updated_at ASC");
        std::size_t bytes = 0;
        while (st.step())
            bytes += st.textView(1).size();
        benchmark::DoNotOptimize(bytes);
        state.counters["payload_MB"] = double(bytes) / 1e6;
    }
}

std::vector<std::string> storedPayloads()
{
    SqliteDatabase db(LocalReportStore::databasePath());
    SqliteStatement st(db, "SELECT payload FROM reports ORDER BY work_date ASC, updated_at ASC");
    std::vector<std::string> out;
    while (st.step())
        out.emplace_back(st.textView(0));
    return out;
}

void BM_LoadReports_Part_JsonParse(benchmark::State &state)
{
    fillStore(storedCount(state));
    const auto payloads = storedPayloads();
    for (auto _ : state) {
        for (const auto &p : payloads)
            benchmark::DoNotOptimize(nlohmann::ordered_json::parse(p));
    }
}

void BM_LoadReports_Part_FromJson(benchmark::State &state)
{
    fillStore(storedCount(state));
    std::vector<nlohmann::ordered_json> parsed;
    for (const auto &p : storedPayloads())
        parsed.push_back(nlohmann::ordered_json::parse(p));
    for (auto _ : state) {
        for (const auto &json : parsed)
            benchmark::DoNotOptimize(DailyReport::fromJson(json));
    }
}

void BM_LoadReports_Part_FastReadOneThread(benchmark::State &state)
{
    fillStore(storedCount(state));
    auto payloads = storedPayloads();
    for (std::string &p : payloads)
        p.reserve(p.size() + DailyReport::kFastReadPadding);
    for (auto _ : state) {
        for (const auto &p : payloads) {
            if (!DailyReport::tryFromJsonUtf8(p, p.capacity()))
                throw std::runtime_error("the fast reader declined a stored report");
        }
    }
}

void BM_SaveDraft(benchmark::State &state)
{
    fillStore();
    LocalReportStore store;
    DailyReport draft = sampleReports().at(kReports / 2);
    int edit = 0;
    for (auto _ : state) {
        draft.other = QStringLiteral("edición %1").arg(++edit);
        run(store.saveDraft(draft));
    }
}

// The same transaction without the worker hop, once with full synchronisation and once with
// synchronous=OFF: the difference is what the fsync calls cost.
void saveDraftDirect(benchmark::State &state, const char *synchronous)
{
    static QTemporaryDir dir(QDir(AppFolders::data()).filePath(QStringLiteral("direct-XXXXXX")));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("%1.sqlite3").arg(QLatin1String(synchronous)));
    ReportDatabase db(path);
    if (db.sqlite().queryInteger("SELECT count(*) FROM reports") != kReports)
        db.replaceReports(sampleReports());
    db.sqlite().exec(std::string("PRAGMA synchronous=") + synchronous);
    DailyReport draft = sampleReports().at(kReports / 2);
    int edit = 0;
    for (auto _ : state) {
        draft.other = QStringLiteral("edición %1").arg(++edit);
        draft.updatedAt = DateTime::nowUtc();
        db.saveDraft(draft);
    }
}

void BM_SaveDraft_Part_DirectFull(benchmark::State &state) { saveDraftDirect(state, "FULL"); }
void BM_SaveDraft_Part_DirectSynchronousOff(benchmark::State &state) { saveDraftDirect(state, "OFF"); }

void BM_ReplaceReports(benchmark::State &state)
{
    fillStore();
    LocalReportStore store;
    const auto reports = sampleReports();
    for (auto _ : state)
        run(store.replaceReports(reports));
    state.SetItemsProcessed(state.iterations() * kReports);
}

void loads(int count)
{
    for (auto *bm : {benchmark::RegisterBenchmark("BM_LoadReports", BM_LoadReports),
                     benchmark::RegisterBenchmark("BM_LoadReports_Part_Direct", BM_LoadReports_Part_Direct),
                     benchmark::RegisterBenchmark("BM_LoadReports_Part_SqlRead", BM_LoadReports_Part_SqlRead),
                     benchmark::RegisterBenchmark("BM_LoadReports_Part_JsonParse", BM_LoadReports_Part_JsonParse),
                     benchmark::RegisterBenchmark("BM_LoadReports_Part_FromJson", BM_LoadReports_Part_FromJson),
                     benchmark::RegisterBenchmark("BM_LoadReports_Part_FastReadOneThread",
                                                  BM_LoadReports_Part_FastReadOneThread)})
        bm->Arg(count)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_SaveDraft)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SaveDraft_Part_DirectFull)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SaveDraft_Part_DirectSynchronousOff)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ReplaceReports)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A throwaway data folder on the same disk as the real one would be.
    QTemporaryDir root;
    AppFolders::setRootForTesting(root.path());
    // Every load of one size, then the next: the store is filled once per size.
    loads(kReports);
    loads(50000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run(LocalReportStore::closeForTesting());
    return 0;
}
