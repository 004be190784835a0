#include "core/sync/report_sync_coordinator.h"

#include "common/errors.h"
#include "common/failures.h"
#include "common/timeout.h"
#include "core/sync/report_sync_service.h"

#include <QHash>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <exception>
#include <functional>

namespace zendrel {

namespace {

// Takes its store and service by value: it runs on when nobody waits for it any more.
QCoro::Task<DailyReport> pushAndRecord(LocalReportStore store, std::shared_ptr<ReportSyncService> service,
                                       DailyReport report, AccessProfile profile)
{
    // A copy taken before an earlier push of this report ended still names the older revision.
    report.cloudRevision = co_await store.baseRevision(report.id, report.cloudRevision);
    PushOutcome outcome;
    outcome.fromRevision = report.cloudRevision;
    try {
        co_await service->push(report, profile);
        outcome.state = SyncState::synced;
    } catch (...) {
        outcome.state = SyncState::failed;
        outcome.error = errorText(std::current_exception());
        recordFailure(area::reportSync, std::current_exception(), {{"report_id", report.id.toStdString()}});
    }
    outcome.pushed = std::move(report);
    co_return co_await store.recordPushOutcome(std::move(outcome));
}

} // namespace

// One push of a report at a time. A sending while the opening's synchronisation pushes the same
// report would otherwise race it: the second insert meets the first one's row and the report
// ends "failed" with a conflict although the cloud holds exactly its content.
struct ReportSyncCoordinator::PushLanes {
    QHash<QString, std::shared_ptr<detail::RaceState<DailyReport>>> running;
};

namespace {

using Lanes = std::shared_ptr<ReportSyncCoordinator::PushLanes>;

// Waits for a push of the same report that is under way, then pushes from the revision it left.
QCoro::Task<DailyReport> pushInLane(Lanes lanes, LocalReportStore store, std::shared_ptr<ReportSyncService> service,
                                    DailyReport report, AccessProfile profile)
{
    const QString id = report.id;
    while (const auto ahead = lanes->running.value(id)) {
        if (!ahead->finished)
            co_await qCoro(&ahead->notifier, &TaskDoneNotifier::done);
        if (lanes->running.value(id) == ahead)
            lanes->running.remove(id);
    }
    auto mine = std::make_shared<detail::RaceState<DailyReport>>();
    lanes->running.insert(id, mine);
    detail::runInto(pushAndRecord(store, service, std::move(report), std::move(profile)), mine);
    if (!mine->finished)
        co_await qCoro(&mine->notifier, &TaskDoneNotifier::done);
    if (lanes->running.value(id) == mine)
        lanes->running.remove(id);
    if (mine->error)
        std::rethrow_exception(mine->error);
    DailyReport stored = *mine->value;
    co_return stored;
}

QCoro::Task<QList<DailyReport>> runSynchronization(Lanes lanes, LocalReportStore store,
                                                   std::shared_ptr<ReportSyncService> service, AccessProfile profile)
{
    const QList<DailyReport> local = co_await store.loadReports();
    for (const DailyReport &report : local) {
        if (ReportSyncCoordinator::isPending(report))
            co_await pushInLane(lanes, store, service, report, profile);
    }
    const QList<DailyReport> cloud = co_await service->pull();
    // Read again, merged and replaced in one store transaction: a draft saved meanwhile is
    // either read here or written after the replacement, never overwritten by an older copy.
    // Named, not a temporary inside the co_await: GCC 12 freed the moved-from list twice there.
    std::function<QList<DailyReport>(QList<DailyReport>)> merge = [cloud](QList<DailyReport> stored) {
        return ReportSyncCoordinator::merged(cloud, stored);
    };
    co_return co_await store.mergeReports(std::move(merge));
}

QCoro::Task<QList<DailyReport>> awaitRun(std::shared_ptr<detail::RaceState<QList<DailyReport>>> run)
{
    if (!run->finished)
        co_await qCoro(&run->notifier, &TaskDoneNotifier::done);
    if (run->error)
        std::rethrow_exception(run->error);
    // A copy per caller: QCoro moves from whatever co_return names.
    QList<DailyReport> reports = *run->value;
    co_return reports;
}

} // namespace

ReportSyncCoordinator::ReportSyncCoordinator(LocalReportStore store, std::shared_ptr<ReportSyncService> service,
                                             QObject *parent)
    : QObject(parent), m_store(store), m_service(std::move(service)), m_lanes(std::make_shared<PushLanes>())
{
}

ReportSyncCoordinator::ReportSyncCoordinator(QObject *parent) : QObject(parent), m_lanes(std::make_shared<PushLanes>()) {}

ReportSyncCoordinator::~ReportSyncCoordinator() = default;

QCoro::Task<DailyReport> ReportSyncCoordinator::pushOne(DailyReport report, AccessProfile profile)
{
    return pushInLane(m_lanes, m_store, m_service, std::move(report), std::move(profile));
}

QCoro::Task<QList<DailyReport>> ReportSyncCoordinator::synchronize(AccessProfile profile)
{
    std::shared_ptr<Run> run = m_run;
    if (!run) {
        run = std::make_shared<Run>();
        m_run = run;
        Run *const started = run.get();
        // The run keeps its notifier alive while it reports the end; `this` as the context drops
        // the connection if the coordinator goes first.
        connect(&run->notifier, &TaskDoneNotifier::done, this, [this, started] {
            if (m_run.get() == started)
                m_run.reset();
            emit synchronizationFinished(!started->error, started->error ? errorText(started->error) : QString());
        });
        emit synchronizationStarted();
        detail::runInto(runSynchronization(m_lanes, m_store, m_service, std::move(profile)), run);
    }
    return awaitRun(std::move(run));
}

bool ReportSyncCoordinator::isPending(const DailyReport &report)
{
    return report.isSent() && report.syncState != SyncState::synced;
}

QList<DailyReport> ReportSyncCoordinator::merged(const QList<DailyReport> &cloud, const QList<DailyReport> &local)
{
    QList<DailyReport> out;
    out.reserve(cloud.size() + local.size());
    QHash<QString, qsizetype> at;
    const auto put = [&](const DailyReport &report) {
        const auto known = at.constFind(report.id);
        if (known != at.cend()) {
            out[*known] = report;
        } else {
            at.insert(report.id, out.size());
            out.append(report);
        }
    };
    for (const DailyReport &report : cloud)
        put(report);
    for (const DailyReport &report : local) {
        if (report.status == QLatin1String("draft") || report.syncState != SyncState::synced)
            put(report);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const DailyReport &a, const DailyReport &b) { return a.workDate < b.workDate; });
    return out;
}

void ReportSyncCoordinator::applyOutcome(DailyReport &current, const DailyReport &stored)
{
    if (current.id != stored.id || !current.sameContentAs(stored))
        return;
    current.syncState = stored.syncState;
    current.syncError = stored.syncError;
    current.cloudRevision = stored.cloudRevision;
    current.updatedAt = stored.updatedAt;
}

} // namespace zendrel
