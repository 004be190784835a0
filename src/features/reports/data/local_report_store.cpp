#include "features/reports/data/local_report_store.h"

#include "features/reports/data/report_database.h"
#include "features/reports/data/store_worker.h"
#include "common/errors.h"
#include "common/failures.h"
#include "platform/preferences.h"

#include <QThread>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace zendrel {

namespace {

// One attempt to open the database, shared by every operation started while it runs.
struct Opening {
    // Written by the opening job and read by the jobs queued behind it, all on the worker thread.
    std::exception_ptr error;
};

struct ProcessStore {
    // Worker thread only.
    std::unique_ptr<ReportDatabase> database;

    // Calling thread only.
    bool open = false;
    std::shared_ptr<Opening> opening;

    // Declared last so it is destroyed first: it finishes the queued jobs, which use the members above.
    StoreWorker worker;
};

ProcessStore &process()
{
    static ProcessStore store;
    return store;
}

// Runs on the worker. True when the connection is kept (even if only the import failed).
bool openOnWorker(const QString &databasePath, const QString &preferencesPath, Opening &opening)
{
    ProcessStore &p = process();
    try {
        p.database = std::make_unique<ReportDatabase>(databasePath);
    } catch (...) {
        opening.error = std::current_exception();
        return false;
    }
    try {
        if (!p.database->legacyImported()) {
            // A private reader of the same preferences file: the shared instance belongs to the UI
            // thread, and every write to the file replaces it whole.
            const Preferences preferences(preferencesPath);
            // Unknown is not empty: the marker must not be set over reports that could not be read.
            if (preferences.loadError())
                throw StorageError(*preferences.loadError());
            p.database->importLegacy({preferences.string(QStringLiteral("zendrel_reports_v1")),
                                      preferences.string(QStringLiteral("zendrel_draft_v1"))});
        }
    } catch (...) {
        // The operations waiting for this opening fail with it; later ones use the connection,
        // and the import is tried again at the next start.
        opening.error = std::current_exception();
    }
    return true;
}

// Follows an opening to its end on the calling thread: a kept connection stays open for the rest
// of the process, a failed opening is forgotten so the next operation tries again.
QCoro::Task<> watchOpening(std::shared_ptr<Opening> opening, QCoro::Task<bool> kept)
{
    bool connectionKept = false;
    try {
        connectionKept = co_await std::move(kept);
    } catch (...) {
        // openOnWorker reports through its value; anything else is a fault of the worker itself.
        recordFailure(area::reportStore, std::current_exception());
    }
    ProcessStore &p = process();
    if (p.opening != opening)
        co_return; // closed for testing in the meantime
    p.opening.reset();
    p.open = connectionKept;
}

std::shared_ptr<Opening> beginOpening()
{
    ProcessStore &p = process();
    if (p.open)
        return nullptr;
    if (p.opening)
        return p.opening;
    auto opening = std::make_shared<Opening>();
    p.opening = opening;
    watchOpening(opening, p.worker.run([opening, path = ReportDatabase::defaultPath(),
                                        prefs = Preferences::defaultPath()] {
        return openOnWorker(path, prefs, *opening);
    }));
    return opening;
}

// Test hook: how many operations may still start before one fails or is held up, and how.
struct FaultPlan {
    int remaining = -1;
    QString message;
    std::chrono::milliseconds delay{0};
} faultPlan;
int operationsStarted = 0;

// Queues `work` behind the opening (if one is needed) at once, before any suspension: the worker
// then runs the operations in the order they were started, whoever resumes first afterwards.
template<typename F>
auto perform(F work)
{
    std::shared_ptr<Opening> opening = beginOpening();
    ++operationsStarted;
    std::optional<FaultPlan> fault;
    if (faultPlan.remaining >= 0 && faultPlan.remaining-- == 0)
        fault = faultPlan;
    return process().worker.run([opening, fault, job = std::move(work)]() mutable {
        if (fault && fault->delay.count() > 0)
            QThread::msleep(static_cast<unsigned long>(fault->delay.count())); // the worker's own thread: a slow disk, as seen by callers
        else if (fault)
            throw StorageError(fault->message);
        if (opening && opening->error)
            std::rethrow_exception(opening->error);
        ReportDatabase *db = process().database.get();
        if (!db)
            throw StorageError(QStringLiteral("La copia local no está abierta."));
        return job(*db);
    });
}

void touch(DailyReport &report) { report.updatedAt = DateTime::nowUtc(); }

} // namespace

QCoro::Task<QList<DailyReport>> LocalReportStore::loadReports()
{
    return perform([](ReportDatabase &db) { return db.loadReports(); });
}

QCoro::Task<std::optional<DailyReport>> LocalReportStore::loadDraft()
{
    return perform([](ReportDatabase &db) { return db.loadDraft(); });
}

QCoro::Task<std::optional<QString>> LocalReportStore::currentDraftId()
{
    return perform([](ReportDatabase &db) { return db.currentDraftId(); });
}

QCoro::Task<> LocalReportStore::saveDraft(DailyReport &report)
{
    // Touched here, not on the worker: the caller's object must carry the time it was saved with,
    // and it may be gone or edited again by the time the worker gets to it.
    touch(report);
    return perform([copy = report](ReportDatabase &db) { db.saveDraft(copy); });
}

QCoro::Task<> LocalReportStore::saveReport(DailyReport &report)
{
    touch(report);
    return perform([copy = report](ReportDatabase &db) { db.saveReport(copy); });
}

QCoro::Task<> LocalReportStore::deleteReport(const QString &id)
{
    return perform([id](ReportDatabase &db) { db.deleteReport(id); });
}

QCoro::Task<> LocalReportStore::replaceReports(QList<DailyReport> reports)
{
    return perform([reports = std::move(reports)](ReportDatabase &db) { db.replaceReports(reports); });
}

QCoro::Task<QList<DailyReport>> LocalReportStore::mergeReports(std::function<QList<DailyReport>(QList<DailyReport>)> merge)
{
    return perform([merge = std::move(merge)](ReportDatabase &db) { return db.mergeReports(merge); });
}

QCoro::Task<DailyReport> LocalReportStore::recordPushOutcome(PushOutcome outcome)
{
    return perform([outcome = std::move(outcome), now = DateTime::nowUtc()](ReportDatabase &db) {
        return db.recordPushOutcome(outcome, now);
    });
}

QCoro::Task<std::int64_t> LocalReportStore::baseRevision(QString id, std::int64_t revision)
{
    return perform([id = std::move(id), revision](ReportDatabase &db) { return db.baseRevision(id, revision); });
}

QString LocalReportStore::databasePath() { return ReportDatabase::defaultPath(); }

void LocalReportStore::failOperationForTesting(int n, QString message)
{
    faultPlan = {n, std::move(message), {}};
}

void LocalReportStore::delayOperationForTesting(int n, std::chrono::milliseconds delay)
{
    faultPlan = {n, {}, delay};
}

int LocalReportStore::operationsStartedForTesting() { return operationsStarted; }

QCoro::Task<> LocalReportStore::closeForTesting()
{
    ProcessStore &p = process();
    co_await p.worker.run([] { process().database.reset(); });
    p.open = false;
    p.opening.reset();
}

} // namespace zendrel
