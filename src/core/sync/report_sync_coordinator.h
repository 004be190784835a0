#pragma once

#include "core/auth/access_roles.h"
#include "features/reports/data/local_report_store.h"
#include "features/reports/domain/daily_report.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>

namespace zendrel {

class ReportSyncService;

namespace detail {
template<typename T>
struct RaceState;
}

// Ties the local store to the backend: pushes one report and records the outcome in the stored
// report, and runs full synchronisations (push what is pending, pull, mirror the cloud into the
// store without losing local work). One of the application services that exist only with a
// backend. Operations are started from the UI thread.
class ReportSyncCoordinator : public QObject {
    Q_OBJECT
public:
    ReportSyncCoordinator(LocalReportStore store, std::shared_ptr<ReportSyncService> service,
                          QObject *parent = nullptr);
    ~ReportSyncCoordinator() override;

    // Pushes a copy of the report and records the outcome (synced, or failed with the error's
    // text, and the cloud revision) on the report as it is stored when the push ends, in one
    // store operation: edits the crew made meanwhile are kept and stay unsynced. Returns the
    // report as stored then. A failed push is an outcome, recorded as a technical event, not an
    // exception; a failure of the store is raised.
    virtual QCoro::Task<DailyReport> pushOne(DailyReport report, AccessProfile profile);

    // Pushes every pending report in store order (one failure does not stop the others), pulls
    // the backend's reports and makes the store the cloud's reports plus every local draft and
    // every local report not synced, ordered by work date; returns that content. Raises pull
    // and store failures (the pushes' saved outcomes stay). One run at a time: a call while one
    // runs joins it and gets its result.
    virtual QCoro::Task<QList<DailyReport>> synchronize(AccessProfile profile);

    bool isSynchronizing() const { return m_run != nullptr; }

    struct PushLanes;

    // Sent and not synced.
    static bool isPending(const DailyReport &report);
    // The store's content after a synchronisation: `cloud` keyed by id, then each `local` report
    // that is a draft or not synced in place of the cloud's or added; ordered by work date.
    static QList<DailyReport> merged(const QList<DailyReport> &cloud, const QList<DailyReport> &local);
    // Copies what pushOne returned onto an editor's copy of the report when the copy still has
    // the stored content: sync state, error, revision and time of change. A copy edited since
    // keeps its own: the store and later pushes bring its revision up to date themselves.
    static void applyOutcome(DailyReport &current, const DailyReport &stored);

signals:
    void synchronizationStarted();
    // `error` is the failure's text, empty after success.
    void synchronizationFinished(bool succeeded, const QString &error);

protected:
    // For stand-ins in screen tests that override both operations.
    explicit ReportSyncCoordinator(QObject *parent = nullptr);

private:
    using Run = detail::RaceState<QList<DailyReport>>;

    LocalReportStore m_store;
    std::shared_ptr<ReportSyncService> m_service;
    std::shared_ptr<Run> m_run;
    std::shared_ptr<PushLanes> m_lanes;
};

} // namespace zendrel
