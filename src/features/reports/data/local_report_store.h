#pragma once

#include "features/reports/domain/daily_report.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace zendrel {

// What one push of a report ended with, for LocalReportStore::recordPushOutcome.
struct PushOutcome {
    // The copy that was pushed, carrying the cloud revision the push left it at (a push can
    // write the row and still fail on a file).
    DailyReport pushed;
    // Its cloud revision before the push.
    std::int64_t fromRevision = 0;
    SyncState state = SyncState::failed; // synced or failed
    QString error;                       // the failure's text; "" after success
};

// Every report of this device in the local SQLite database. Objects are cheap handles onto one
// connection for the whole process, opened by the first operation; all database work runs on one
// worker thread in the order the operations were started, so transactions never interleave and
// the calling thread never waits for the disk. Operations are started from the UI thread (any one
// thread with an event loop) and raise the SQLite or JSON error to the caller.
class LocalReportStore {
public:
    LocalReportStore() = default;

    // All reports, ordered by work date and then by last change (older first).
    QCoro::Task<QList<DailyReport>> loadReports();
    // The report named by the current draft pointer; none when there is no pointer or no such report.
    QCoro::Task<std::optional<DailyReport>> loadDraft();
    // The id of the current draft without reading it: a caller that has just loaded every report
    // takes the draft from that list instead of decoding it again.
    QCoro::Task<std::optional<QString>> currentDraftId();
    // Both touch `report` at once (its updatedAt becomes now, in UTC) and store that version; the
    // editor may start them without awaiting: they run in the order they were started.
    QCoro::Task<> saveDraft(DailyReport &report);
    QCoro::Task<> saveReport(DailyReport &report);
    // Removes the report, and the draft pointer when it names that report.
    QCoro::Task<> deleteReport(const QString &id);
    // Replaces every report row with the given reports as they are (not touched).
    QCoro::Task<> replaceReports(QList<DailyReport> reports);
    // replaceReports of what `merge` makes of the stored reports, read in the same transaction,
    // so no save can land between the read and the replacement. `merge` runs on the store's
    // worker thread: it must only use what it captured by value. Returns the new content.
    QCoro::Task<QList<DailyReport>> mergeReports(std::function<QList<DailyReport>(QList<DailyReport>)> merge);
    // Records a push's outcome on the report as it is stored now, which the crew may have edited
    // while the push ran: the same content takes the outcome's state, error and revision; newer
    // content keeps its own state and only moves to the revision its base now has in the cloud;
    // a failure never unmarks content the store already holds as synced at that revision. A
    // report no longer stored is stored as pushed, with the outcome. Touches what it changes.
    // Returns the report as stored afterwards.
    QCoro::Task<DailyReport> recordPushOutcome(PushOutcome outcome);
    // The cloud revision that a copy of report `id` based on `revision` has after the pushes this
    // process recorded (a copy taken before a push ended still carries the older one).
    QCoro::Task<std::int64_t> baseRevision(QString id, std::int64_t revision);

    // Where the database lives: "Zendrel/zendrel.sqlite3" in the data folder.
    static QString databasePath();

    // Finishes the queued work and closes the connection, so the next operation opens the file
    // of the current data folder again (and runs the legacy import as at a new start).
    static QCoro::Task<> closeForTesting();
    // Makes the n-th operation started from now (0: the next one) fail with a StorageError
    // carrying `message` instead of touching the database; -1 turns the plan off. Tests loop
    // over n to put a store failure at every position of a flow.
    static void failOperationForTesting(int n, QString message = QStringLiteral("Fallo de prueba de la copia local"));
    // Makes the n-th operation started from now take `delay` longer, as a slow disk would.
    static void delayOperationForTesting(int n, std::chrono::milliseconds delay);
    // How many operations have been started in this process; a test waits on it to act while a
    // given operation is queued or running.
    static int operationsStartedForTesting();
};

} // namespace zendrel
