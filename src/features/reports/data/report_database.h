#pragma once

#include "features/reports/data/local_report_store.h"
#include "features/reports/data/sqlite_database.h"
#include "features/reports/domain/daily_report.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace zendrel {

// What earlier versions kept in the preferences store, read on the caller's thread (the
// preferences store is not shared across threads) and handed to the import.
struct LegacyReportEntries {
    std::optional<QString> reports; // "zendrel_reports_v1": JSON text of an array of reports
    std::optional<QString> draft;   // "zendrel_draft_v1": JSON text of one report
};

// The report database itself, synchronous: opening, schema, legacy import and the store's
// transactions. LocalReportStore runs it on its worker thread; nothing else should touch it.
class ReportDatabase {
public:
    // Creates the folder with its parents, opens the file, applies the connection settings and
    // creates the schema when the file is new. Throws SqliteError or StorageError.
    explicit ReportDatabase(const QString &filePath);

    // "zendrel.sqlite3" in the folder "Zendrel" of the data folder.
    static QString defaultPath();

    static constexpr int schemaVersion = 1;

    // Whether the legacy import has been done ("legacy_shared_preferences_imported" is present).
    bool legacyImported();
    // Imports once; a malformed entry rolls the whole import back (FormatError).
    void importLegacy(const LegacyReportEntries &legacy);

    // Ordered by work date, then by last change. Fails as a whole on an unreadable payload.
    QList<DailyReport> loadReports();
    std::optional<DailyReport> loadDraft();
    // The id the current-draft mark names, whether or not such a report exists.
    std::optional<QString> currentDraftId();
    // Touching is the caller's business. A save never sets a report back to a cloud revision
    // this device has already pushed past, and never turns a stored "synced" report with the
    // same content and revision into an unsynced one: an editor's copy saved after a push ended
    // would otherwise ask for the same content to be pushed again from an old revision, which
    // the backend refuses as a conflict.
    void saveDraft(const DailyReport &report);
    void saveReport(const DailyReport &report);
    void deleteReport(const QString &id);
    // Written exactly as given.
    void replaceReports(const QList<DailyReport> &reports);
    // One transaction: reads every report, hands them to `merge` and writes exactly what it
    // returns in their place; returns that.
    QList<DailyReport> mergeReports(const std::function<QList<DailyReport>(QList<DailyReport>)> &merge);
    // One transaction: applies the outcome to the report as stored now (see
    // LocalReportStore::recordPushOutcome) and returns the stored result.
    DailyReport recordPushOutcome(const PushOutcome &outcome, const DateTime &now);
    // The cloud revision a copy of the report based on `revision` is based on after the pushes
    // this process made.
    std::int64_t baseRevision(const QString &id, std::int64_t revision) const;

    std::optional<QString> appState(const QString &key);

    SqliteDatabase &sqlite() { return m_db; }

    // Column text of an instant: ISO 8601 with all six fraction digits, so that text order is
    // time order (".123456Z" would sort before ".123Z" in the payload's shorter form).
    static QString columnTime(const DateTime &time);

private:
    void createSchema();
    void writeRow(SqliteStatement &insert, const DailyReport &report);
    void writeAll(const QList<DailyReport> &reports);
    void setAppState(const QString &key, const QString &value);
    std::optional<DailyReport> loadReport(const QString &id);
    DailyReport reconciled(DailyReport report);

    SqliteDatabase m_db;

    // Revisions this process's pushes moved each report through: a copy based on any revision
    // in [from, to) is based on `to` now, since the cloud's `to` is that copy's own content (or
    // an ancestor of it). Kept in memory: only copies held by this process can lag behind.
    struct OwnPushes {
        std::int64_t from = 0;
        std::int64_t to = 0;
    };
    QHash<QString, OwnPushes> m_ownPushes;
};

} // namespace zendrel
