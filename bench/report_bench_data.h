#pragma once

// What the benchmarks over the report editor share: a store of 10,000 ordinary reports of
// fourteen crews and the editor opened over it in a window of its own.

#include "common/uuid.h"
#include "core/services/app_services.h"
#include "core/theme/app_theme.h"
#include "features/reports/data/local_report_store.h"
#include "features/reports/presentation/full_report_page.h"
#include "platform/folders.h"
#include "support/await.h"
#include "ui/app_style.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace zendrel::bench {

inline constexpr int kReports = 10000;

// Benchmarks wait as tests do: the event loop runs until the task ends, with no time limit
// that could leave a task writing into a finished iteration.
template<typename T>
T run(QCoro::Task<T> task)
{
    return test::await(std::move(task), std::chrono::hours(1));
}

// A crew's ordinary day: two trench sections, a crossing, a connection and an hour entry.
inline DailyReport dayOf(int i)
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

// The store holds `count` reports and a draft; filled again only when the count changes.
inline void fillStore(int count = kReports)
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

// A benchmark program over the editor: offscreen unless told otherwise, in the application's
// style, with its store in a fresh folder.
inline int runBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppStyle::declareLocale();
    AppStyle::apply(AppTheme::light());
    QTemporaryDir root;
    AppFolders::setRootForTesting(root.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run(LocalReportStore::closeForTesting());
    return 0;
}

} // namespace zendrel::bench
