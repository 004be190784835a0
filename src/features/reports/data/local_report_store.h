#pragma once

#include "features/reports/domain/daily_report.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace zendrel {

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
    // Both touch `report` at once (its updatedAt becomes now, in UTC) and store that version; the
    // editor may start them without awaiting: they run in the order they were started.
    QCoro::Task<> saveDraft(DailyReport &report);
    QCoro::Task<> saveReport(DailyReport &report);
    // Removes the report, and the draft pointer when it names that report.
    QCoro::Task<> deleteReport(const QString &id);
    // Replaces every report row with the given reports as they are (not touched).
    QCoro::Task<> replaceReports(QList<DailyReport> reports);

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
};

} // namespace zendrel
