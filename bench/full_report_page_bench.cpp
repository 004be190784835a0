// The report editor over a store of 10,000 reports (its opening also with 50,000): the time from
// creating the page to an editable form (opening the database, reading every report and the
// draft, building the form),
// and the UI-thread cost of one keystroke (the edit, the draft write handed to the store's
// worker, and the redraw of marks, totals and summary).

#include "common/uuid.h"
#include "features/reports/data/local_report_store.h"
#include "features/reports/presentation/entry_section.h"
#include "features/reports/presentation/full_report_page.h"
#include "features/reports/presentation/report_form.h"
#include "features/reports/presentation/day_section.h"
#include "platform/folders.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QKeyEvent>

#include "support/await.h"

#include <benchmark/benchmark.h>

#include <optional>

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

// A crew's ordinary day: two trench sections, a crossing, a connection and an hour entry.
DailyReport dayOf(int i)
{
    DailyReport r(newUuid(), QStringLiteral("Proyecto %1").arg(i % 12), QStringLiteral("DP-%1").arg(i % 400),
                  DateTime::local(2024, 1, 1, 8).addDays(i / 14));
    r.crewCode = QStringLiteral("GRUPO-%1").arg(i % 14 + 1, 2, 10, QLatin1Char('0'));
    r.status = QStringLiteral("sent");
    r.syncState = SyncState::synced;
    for (int t = 0; t < 2; ++t) {
        Dig d = Dig::newTrench(newUuid());
        d.meters = 20 + i % 30;
        d.breaking = true;
        d.breakingMeters = 5;
        r.trenches.append(d);
    }
    Dig c = Dig::newCrossing(newUuid());
    c.meters = 6;
    r.crossings.append(c);
    ConnectionWork w;
    w.id = newUuid();
    w.client = QStringLiteral("Cliente %1").arg(i);
    w.address = QStringLiteral("Calle Mayor %1").arg(i % 90);
    for (int s = 0; s < 2; ++s) {
        ConnectionSegment seg;
        seg.id = newUuid();
        seg.meters = 3.5;
        w.segments.append(seg);
    }
    r.connections.append(w);
    HourlyWork h;
    h.id = newUuid();
    h.people = 2;
    h.hours = 1.5;
    h.description = QStringLiteral("Limpieza de arqueta");
    r.hourly.append(h);
    return r;
}

void fillStore(int count = kReports)
{
    static int filled = 0;
    if (filled == count)
        return;
    QList<DailyReport> reports;
    reports.reserve(count);
    for (int i = 0; i < count; ++i)
        reports.append(dayOf(i));
    LocalReportStore store;
    run(store.replaceReports(reports));
    // The draft the editor reopens: the last day, still being written.
    DailyReport draft = dayOf(count);
    draft.status = QStringLiteral("draft");
    draft.syncState = SyncState::local;
    run(store.saveDraft(draft));
    filled = count;
}

struct Window {
    AppServices services;
    Navigator navigator;
    FullReportPage *page;
    Window()
    {
        navigator.resize(1280, 800);
        page = new FullReportPage(services);
        navigator.setRoot(page);
        navigator.show();
    }
    void waitEditable()
    {
        while (page->loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    ~Window()
    {
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Cold: the process opens the database file as at a start of the application.
void BM_StartToEditable(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    fillStore(count);
    for (auto _ : state) {
        state.PauseTiming();
        run(LocalReportStore::closeForTesting());
        state.ResumeTiming();
        Window w;
        w.waitEditable();
        benchmark::DoNotOptimize(w.page->reports().size());
        state.PauseTiming();
        run(LocalReportStore::closeForTesting()); // let queued work finish outside the timing
        state.ResumeTiming();
    }
    state.counters["reports"] = count;
}
BENCHMARK(BM_StartToEditable)->Arg(kReports)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void press(QWidget *target, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    QCoreApplication::sendEvent(target, &up);
}

// One keystroke, as the UI thread pays for it; the draft write itself runs on the store's worker
// and is drained between batches so the queue cannot grow without bound.
void keystrokes(benchmark::State &state, const char *sectionNumber, const QString &label)
{
    fillStore();
    Window w;
    w.waitEditable();
    QWidget *container = sectionNumber ? static_cast<QWidget *>(w.page->form()->entrySection(sectionNumber)->cards().first())
                                       : static_cast<QWidget *>(w.page->form()->daySection());
    auto *edit = container->findChild<QLineEdit *>(label);
    edit->setFocus();
    int n = 0;
    for (auto _ : state) {
        if (n % 2 == 0)
            press(edit, Qt::Key_1, QStringLiteral("1"));
        else
            press(edit, Qt::Key_Backspace, {});
        if (++n % 50 == 0) {
            state.PauseTiming();
            run(LocalReportStore().loadDraft()); // queued behind the drafts: waits for them
            state.ResumeTiming();
        }
    }
    run(LocalReportStore().loadDraft());
}

void BM_KeystrokeInMetres(benchmark::State &state) { keystrokes(state, "02", QStringLiteral("Metros realizados")); }
BENCHMARK(BM_KeystrokeInMetres)->Unit(benchmark::kMicrosecond);

// The crew code is part of the day's key: every keystroke looks up another day.
void BM_KeystrokeInCrewCode(benchmark::State &state) { keystrokes(state, nullptr, QStringLiteral("Número de grupo")); }
BENCHMARK(BM_KeystrokeInCrewCode)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    AppFolders::setRootForTesting(root.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run(LocalReportStore::closeForTesting());
    return 0;
}
