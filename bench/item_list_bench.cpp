// The kit's list over a model of 10,000 rows (history, dashboard, audit), beside 100 rows to show
// that the row count barely matters: the time from a filled model to the first frame of a new
// list, the cost of replacing every row of a shown list (a new filter), and the UI-thread cost of
// one frame while scrolling, a page at a time and to the end and back.

#include "core/theme/app_theme.h"
#include "ui/app_style.h"
#include "ui/item_list.h"

#include <QApplication>
#include <QScrollBar>
#include <QWindow>

#include <benchmark/benchmark.h>

using namespace zendrel;

namespace {

QList<ListItem> rows(int count)
{
    const AppTheme &t = AppTheme::light();
    const QColor lights[] = {t.lightGreen, t.lightAmber, t.lightRed, t.lightBlack};
    QList<ListItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ListItem item;
        item.title = QStringLiteral("%1/%2/2024 · GRUPO-%3").arg(i % 28 + 1).arg(i % 12 + 1).arg(i % 14 + 1, 2, 10, QLatin1Char('0'));
        item.subtitle = QStringLiteral("Proyecto %1 · DP-%2 · %3 m").arg(i % 12).arg(i % 400).arg(i % 97);
        item.markText = QString::number(i % 100);
        item.markColor = lights[i % 4];
        item.trailing = QStringLiteral("VERDE");
        items.append(item);
    }
    return items;
}

// Counts the frames the list really paints, so a figure never comes from a frame not drawn.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A list as a screen shows it: themed, with two row actions, in a window of 1024 × 640.
struct ShownList {
    ListItemsModel model;
    ItemList list;
    PaintCounter counter;

    explicit ShownList(const QList<ListItem> &items)
    {
        model.setItems(items);
        list.addRowAction(IconName::Edit, QStringLiteral("Corregir"), QStringLiteral("edit"));
        list.addRowAction(IconName::Delete, QStringLiteral("Eliminar"), QStringLiteral("delete"));
        list.setModel(&model);
        list.resize(1024, 640);
        list.viewport()->installEventFilter(&counter);
        list.show();
        // The platform shows the window on the next turn of the event loop; only then it paints.
        while (!list.windowHandle() || !list.windowHandle()->isExposed())
            QCoreApplication::processEvents();
        frame();
    }

    // Lays out and paints now, as the next turn of the event loop would.
    void frame()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        list.doItemsLayout();
        list.viewport()->repaint();
    }
};

// Frames painted per iteration, beside each figure.
void countFrames(benchmark::State &state, const PaintCounter &counter, int before)
{
    state.counters["frames"] = benchmark::Counter(counter.paints - before, benchmark::Counter::kAvgIterations);
}

void BM_ListFirstFrame(benchmark::State &state)
{
    const QList<ListItem> items = rows(int(state.range(0)));
    int frames = 0;
    for (auto _ : state) {
        ShownList shown(items);
        frames += shown.counter.paints;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListFirstFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListReplaceAllRows(benchmark::State &state)
{
    const QList<ListItem> items = rows(int(state.range(0)));
    ShownList shown(items);
    const int before = shown.counter.paints;
    for (auto _ : state) {
        shown.model.setItems(items);
        shown.frame();
    }
    countFrames(state, shown.counter, before);
}
BENCHMARK(BM_ListReplaceAllRows)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListScrollPage(benchmark::State &state)
{
    ShownList shown(rows(int(state.range(0))));
    QScrollBar *bar = shown.list.verticalScrollBar();
    const int before = shown.counter.paints;
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        shown.list.viewport()->repaint();
    }
    countFrames(state, shown.counter, before);
}
BENCHMARK(BM_ListScrollPage)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ListJumpToEndAndBack(benchmark::State &state)
{
    ShownList shown(rows(int(state.range(0))));
    const int before = shown.counter.paints;
    bool atEnd = false;
    for (auto _ : state) {
        atEnd ? shown.list.scrollToTop() : shown.list.scrollToBottom();
        atEnd = !atEnd;
        shown.list.viewport()->repaint();
    }
    countFrames(state, shown.counter, before);
}
BENCHMARK(BM_ListJumpToEndAndBack)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppStyle::apply(AppTheme::light());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
