// The history sheet over the editor with 10,000 stored reports: the time from the title-bar
// action to the sheet's first rows painted (reading every report, the daily lights of all of
// them, the rows' model), the sheet's own share of it, and the cost of one wheel step or one
// scroll-bar page through the list with its repaint.

#include "features/reports/presentation/report_history.h"
#include "ui/bottom_sheet.h"
#include "ui/item_list.h"

#include "report_bench_data.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>

using namespace zendrel;
using namespace zendrel::bench;

namespace {

// Runs the event loop until the history's sheet is open and returns its list, painted once.
ItemList *openHistory(Window &w)
{
    test::start(w.page->_history());
    BottomSheet *sheet = nullptr;
    while (!(sheet = BottomSheet::current()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *list = qobject_cast<ReportHistory *>(sheet->content())->list();
    list->viewport()->repaint();
    return list;
}

void closeHistory()
{
    if (BottomSheet *sheet = BottomSheet::current())
        sheet->finish({});
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The editor over the full store with its history open, for the scrolling benchmarks.
struct OpenHistory {
    std::unique_ptr<Window> window;
    ItemList *list = nullptr;
    OpenHistory()
    {
        fillStore(); // before the editor exists: it reads the store at once
        window = std::make_unique<Window>();
        window->waitEditable();
        list = openHistory(*window);
    }
    ~OpenHistory() { closeHistory(); }
};

void BM_OpenHistoryToRowsShown(benchmark::State &state)
{
    fillStore();
    Window w;
    w.waitEditable();
    int rows = 0;
    for (auto _ : state) {
        ItemList *list = openHistory(w);
        rows = list->model()->rowCount();
        state.PauseTiming();
        closeHistory();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenHistoryToRowsShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The sheet's own share of the opening, with the editor's list already read: the daily lights of
// every report and the rows' model, built on the UI thread.
void BM_HistoryRowsFromReadReports(benchmark::State &state)
{
    fillStore();
    Window w;
    w.waitEditable();
    run(w.page->_reloadReports());
    for (auto _ : state) {
        auto *history = new ReportHistory(*w.page, w.services);
        benchmark::DoNotOptimize(history->model()->rowCount());
        state.PauseTiming();
        delete history;
        state.ResumeTiming();
    }
    state.counters["reports"] = double(w.page->reports().size());
}
BENCHMARK(BM_HistoryRowsFromReadReports)->Unit(benchmark::kMillisecond);

// One notch of the wheel (three rows) and the repaint it causes; at the end the list starts again
// at the top, so a run goes through all of it.
void BM_WheelStepWithRepaint(benchmark::State &state)
{
    OpenHistory open;
    QScrollBar *bar = open.list->verticalScrollBar();
    QWidget *viewport = open.list->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    std::int64_t steps = 0;
    for (auto _ : state) {
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        viewport->repaint();
        ++steps;
    }
    state.counters["px_per_step"] = bar->singleStep() * QApplication::wheelScrollLines();
    state.counters["steps_per_list"] = double(bar->maximum()) / (bar->singleStep() * QApplication::wheelScrollLines());
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_WheelStepWithRepaint)->Unit(benchmark::kMicrosecond);

// A drag of the scroll bar: every step jumps a screenful, the worst case for painting new rows.
void BM_ScrollBarPageWithRepaint(benchmark::State &state)
{
    OpenHistory open;
    QScrollBar *bar = open.list->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        open.list->viewport()->repaint();
    }
    state.counters["pages_per_list"] = double(bar->maximum()) / bar->pageStep();
}
BENCHMARK(BM_ScrollBarPageWithRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return runBenchmarks(argc, argv); }
