// Hot paths of the report record and its analyses: JSON text both ways, the daily index, and
// the dashboard's per-keystroke pass (filter, totals, crew comparison).

#include "features/reports/domain/daily_productivity.h"
#include "features/reports/domain/productivity_rules.h"
#include "features/office/domain/office_report_analysis.h"
#include "features/reports/domain/daily_report.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <random>

using namespace zendrel;

namespace {

// Fixed reference day: report dates fall up to 89 days before it, and the filter benchmark passes
// it as today, so every run filters the same dates.
const QDate kToday(2026, 3, 31);

QString id(std::mt19937_64 &rng)
{
    // Random UUID-shaped text without going through the system generator for every entry.
    static const char hex[] = "0123456789abcdef";
    // Thirty-six characters, with dashes at 8, 13, 18 and 23 and the rest drawn with rng() % 16;
    // with a seeded generator the ids repeat from run to run.
    QString s(36, QLatin1Char('0'));
    for (int i = 0; i < 36; ++i)
        s[i] = (i == 8 || i == 13 || i == 18 || i == 23) ? QLatin1Char('-') : QLatin1Char(hex[rng() % 16]);
    return s;
}

// A report as crews send them: a few entries of each kind, two photos, frozen light.
DailyReport realisticReport(std::mt19937_64 &rng, int n)
{
    // rng() % 90 moves back 0 to 89 days; a draw of 30 gives 1 March 2026.
    const QDate day = kToday.addDays(-static_cast<int>(rng() % 90));
    DailyReport r(id(rng), QStringLiteral("Proyecto %1").arg(rng() % 5 + 1), QStringLiteral("DP-%1").arg(rng() % 50 + 1),
                  DateTime::local(day.year(), day.month(), day.day(), 7, 30));
    // Padded to two digits: a draw giving 7 yields "GRUPO-07", so crews run from GRUPO-01 to
    // GRUPO-40.
    r.crewCode = QStringLiteral("GRUPO-%1").arg(rng() % 40 + 1, 2, 10, QLatin1Char('0'));
    // Three to six workers.
    r.workers = 3 + static_cast<int>(rng() % 4);
    // About one report in ten stays a draft, and only sent ones get the sent time, frozen snapshot
    // and revision below.
    r.status = rng() % 10 == 0 ? QStringLiteral("draft") : QStringLiteral("sent");
    r.syncState = SyncState::synced;
    // About one day in twenty is a rain day.
    if (rng() % 20 == 0)
        r.dayType = WorkdayType::rain;
    for (int i = 0; i < 2; ++i) {
        Dig t = Dig::newTrench(id(rng));
        // Tenths from 10.0 to 49.9: a draw of 123 gives 22.3 metres.
        t.meters = 10 + static_cast<double>(rng() % 400) / 10.0;
        t.breaking = rng() % 2 == 0;
        // Breaking metres stay zero unless the trench is marked as breaking.
        t.breakingMeters = t.breaking ? 5.5 : 0;
        r.trenches.append(t);
    }
    Dig c = Dig::newCrossing(id(rng));
    c.meters = 6;
    r.crossings.append(c);
    for (int i = 0; i < 2; ++i) {
        ConnectionWork w;
        w.id = id(rng);
        w.client = QStringLiteral("Cliente %1").arg(n);
        w.address = QStringLiteral("Calle Mayor %1").arg(i + 1);
        w.segments = {ConnectionSegment{id(rng), QStringLiteral("Zona pública"), QStringLiteral("Asfalto"), 4.5},
                      ConnectionSegment{id(rng), QStringLiteral("Propiedad del cliente"), QStringLiteral("Zona verde"), 2}};
        r.connections.append(w);
    }
    r.hourly = {HourlyWork{id(rng), 2, 1.5, QStringLiteral("Limpieza de arquetas")}};
    r.asphaltRestorations = {AsphaltRestoration{id(rng), QStringLiteral("Calzada"), QStringLiteral("Grueso"), 3, true, 0.5}};
    if (rng() % 4 == 0)
        r.incidents = {Incident{id(rng), QStringLiteral("Otro"), QStringLiteral("Portal 3"), QStringLiteral("Roce"), {}}};
    r.media = {QStringLiteral("/home/cuadrilla/Documentos/zendrel/%1/foto1.jpg").arg(r.id),
               QStringLiteral("/home/cuadrilla/Documentos/zendrel/%1/video1.mp4").arg(r.id)};
    // One hour after the 7:30 start, so 8:30; the update follows 123456 microseconds later, in
    // UTC.
    r.createdAt = r.workDate.addMicroseconds(3600LL * 1000000);
    r.updatedAt = r.createdAt.toUtc().addMicroseconds(123456);
    if (r.isSent()) {
        r.sentAt = r.workDate.addMicroseconds(10LL * 3600 * 1000000);
        r.freezeProductivitySnapshot();
        r.cloudRevision = 2;
    }
    return r;
}

QList<DailyReport> reports(int count, bool allSent = false)
{
    // Fixed seed: every call with the same count builds the same reports, so each benchmark works
    // over identical data.
    std::mt19937_64 rng(42);
    QList<DailyReport> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        DailyReport r = realisticReport(rng, i);
        // Drafts are forced to sent and frozen so the daily index sees only sent reports; unlike
        // the ones sent above, these get no sent time or cloud revision.
        if (allSent && !r.isSent()) {
            r.status = QStringLiteral("sent");
            r.freezeProductivitySnapshot();
        }
        out.append(r);
    }
    return out;
}

void BM_ReportsToJsonText(benchmark::State &state)
{
    const QList<DailyReport> list = reports(10000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Reset each iteration so the counter reflects a single pass over the list.
        bytes = 0;
        for (const DailyReport &r : list) {
            const QString text = r.toJsonText();
            bytes += static_cast<std::size_t>(text.size());
            benchmark::DoNotOptimize(text);
        }
    }
    // Average text length over the 10,000 reports of the last pass.
    state.counters["chars_per_report"] = static_cast<double>(bytes) / list.size();
}
BENCHMARK(BM_ReportsToJsonText)->Unit(benchmark::kMillisecond);

void BM_ReportsFromJsonText(benchmark::State &state)
{
    // The texts are built before the timed loop, so only parsing is measured.
    QStringList texts;
    for (const DailyReport &r : reports(10000))
        texts.append(r.toJsonText());
    for (auto _ : state) {
        for (const QString &t : texts)
            benchmark::DoNotOptimize(DailyReport::fromJsonText(t));
    }
}
BENCHMARK(BM_ReportsFromJsonText)->Unit(benchmark::kMillisecond);

void BM_DailyProductivityIndex(benchmark::State &state)
{
    const QList<DailyReport> list = reports(50000, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(DailyProductivity::index(list));
}
BENCHMARK(BM_DailyProductivityIndex)->Unit(benchmark::kMillisecond);

// Once per load of reports: the day index, the search texts.
void BM_OfficeAnalysisLoad(benchmark::State &state)
{
    const QList<DailyReport> list = reports(50000);
    for (auto _ : state)
        benchmark::DoNotOptimize(OfficeReportAnalysis(list));
}
BENCHMARK(BM_OfficeAnalysisLoad)->Unit(benchmark::kMillisecond);

// Per keystroke: filter, totals and crew comparison over 50,000 loaded reports.
void BM_OfficeFilterTotalsComparison(benchmark::State &state)
{
    // The analysis is built once, outside the loop, so each iteration times only the filter, the
    // totals and the comparison.
    const OfficeReportAnalysis analysis(reports(50000));
    OfficeFilter f;
    switch (state.range(0)) {
    case 0: // everything passes the filter: the largest totals and comparison
        f.period = OfficePeriod::custom;
        break;
    case 1: // typing in the search field over the whole range
        f.period = OfficePeriod::custom;
        f.search = QStringLiteral("grupo-1");
        break;
    // The period is left at the filter's default.
    case 2: // the dashboard's start: this week, with a light
        f.light = QStringLiteral("Verde");
        break;
    default: // a report-number search over the whole range
        f.period = OfficePeriod::custom;
        f.search = QStringLiteral("pd-2026031");
        break;
    }
    qsizetype passed = 0;
    for (auto _ : state) {
        // The positions from one filter feed both the totals and the crew comparison.
        const QList<qsizetype> positions = analysis.filter(f, kToday);
        benchmark::DoNotOptimize(analysis.totals(positions));
        benchmark::DoNotOptimize(analysis.crewComparison(positions));
        // The filter is the same each iteration, so the last count stands for all of them.
        passed = positions.size();
    }
    state.counters["passed"] = static_cast<double>(passed);
}
// DenseRange runs the arguments 0 to 3; argument 3 takes the default case.
BENCHMARK(BM_OfficeFilterTotalsComparison)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object lives through the whole run, before any benchmark builds its reports.
    QCoreApplication app(argc, argv);
    // Benchmark flags are read from the command line after the application has seen it.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
