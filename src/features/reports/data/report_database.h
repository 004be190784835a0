#pragma once

#include "features/reports/data/sqlite_database.h"
#include "features/reports/domain/daily_report.h"

#include <QList>
#include <QString>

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
    // The report is written as given: touching is the caller's business.
    void saveDraft(const DailyReport &report);
    void saveReport(const DailyReport &report);
    void deleteReport(const QString &id);
    void replaceReports(const QList<DailyReport> &reports);

    std::optional<QString> appState(const QString &key);

    SqliteDatabase &sqlite() { return m_db; }

    // Column text of an instant: ISO 8601 with all six fraction digits, so that text order is
    // time order (".123456Z" would sort before ".123Z" in the payload's shorter form).
    static QString columnTime(const DateTime &time);

private:
    void createSchema();
    void writeRow(SqliteStatement &insert, const DailyReport &report);
    void setAppState(const QString &key, const QString &value);

    SqliteDatabase m_db;
};

} // namespace zendrel
