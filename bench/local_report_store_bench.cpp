// The local report store with 10,000 reports: the editor's full load, one draft save (its durable
// commit), and the synchroniser's replacement of every row. The *_Part benchmarks split the load
// and the save into their pieces, to show where the time goes.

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

QList<DailyReport> sampleReports()
{
    static const QList<DailyReport> reports = [] {
        QList<DailyReport> out;
        out.reserve(kReports);
        for (int i = 0; i < kReports; ++i) {
            DailyReport r = test::storedReport(DateTime::local(2023, 1, 1).addDays(i % 700));
            r.updatedAt = DateTime::utc(2024, 1, 1).addMicroseconds(std::int64_t(i) * 1000003);
            out.append(r);
        }
        return out;
    }();
    return reports;
}

// The store's own file in the benchmark's data folder, filled once.
void fillStore()
{
    static bool filled = false;
    if (filled)
        return;
    LocalReportStore store;
    run(store.replaceReports(sampleReports()));
    filled = true;
}

void BM_LoadReports(benchmark::State &state)
{
    fillStore();
    LocalReportStore store;
    for (auto _ : state) {
        auto reports = run(store.loadReports());
        if (reports.size() != kReports)
            throw std::runtime_error("wrong count");
        benchmark::DoNotOptimize(reports);
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}

// The pieces of a load, on a second connection to the same file: the whole load without the
// worker hop, the SQL read alone, the JSON parse alone, the reading of parsed JSON alone.
void BM_LoadReports_Part_Direct(benchmark::State &state)
{
    fillStore();
    ReportDatabase db(LocalReportStore::databasePath());
    for (auto _ : state)
        benchmark::DoNotOptimize(db.loadReports());
}

void BM_LoadReports_Part_SqlRead(benchmark::State &state)
{
    fillStore();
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
    fillStore();
    const auto payloads = storedPayloads();
    for (auto _ : state) {
        for (const auto &p : payloads)
            benchmark::DoNotOptimize(nlohmann::ordered_json::parse(p));
    }
}

void BM_LoadReports_Part_FromJson(benchmark::State &state)
{
    fillStore();
    std::vector<nlohmann::ordered_json> parsed;
    for (const auto &p : storedPayloads())
        parsed.push_back(nlohmann::ordered_json::parse(p));
    for (auto _ : state) {
        for (const auto &json : parsed)
            benchmark::DoNotOptimize(DailyReport::fromJson(json));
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

BENCHMARK(BM_LoadReports)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LoadReports_Part_Direct)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LoadReports_Part_SqlRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LoadReports_Part_JsonParse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LoadReports_Part_FromJson)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run(LocalReportStore::closeForTesting());
    return 0;
}
