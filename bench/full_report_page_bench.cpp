// The report editor over a store of 10,000 reports (its opening also with 50,000): the time from
// creating the page to an editable form (opening the database, reading every report and the
// draft, building the form),
// and the UI-thread cost of one keystroke (the edit, the draft write handed to the store's
// worker, and the redraw of marks, totals and summary).

#include "features/reports/data/local_report_store.h"
#include "features/reports/presentation/entry_section.h"
#include "features/reports/presentation/full_report_page.h"
#include "features/reports/presentation/report_form.h"
#include "features/reports/presentation/day_section.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QKeyEvent>

#include "report_bench_data.h"

#include <benchmark/benchmark.h>

#include <optional>

using namespace zendrel;
using namespace zendrel::bench;

namespace {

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

int main(int argc, char **argv) { return runBenchmarks(argc, argv); }
