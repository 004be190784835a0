/*
 * Implements the synchronous SQLite side of the report store: opening with schema setup, a
 * one-time import from legacy preferences entries, and one transaction per load, save, delete,
 * replace, merge or push outcome. Each row keeps the whole report as JSON in payload, which alone
 * rebuilds it; the other columns serve ordering and the synced lookup. An app_state key-value
 * table holds the current draft pointer and the import marker. Saves pass through reconciled,
 * which reads the in-memory m_ownPushes chains that recordPushOutcome extends, so a copy taken
 * before a push ended is not written back at a stale revision or state.
 */
#include "features/reports/data/report_database.h"

#include "common/clock.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace zendrel {

namespace {

constexpr auto kCurrentDraftId = "current_draft_id";
constexpr auto kLegacyImported = "legacy_shared_preferences_imported";

// Keyed on id: writing a report whose id is already stored replaces its whole row, and a list with
// the same id twice ends with the later one.
constexpr std::string_view kInsertReport =
    "INSERT OR REPLACE INTO reports (id, status, sync_state, work_date, updated_at, payload) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

// The payload is the source of truth: the report comes back from it alone.
// `capacity` is how many bytes can be read from the payload's start (see tryFromJsonUtf8).
DailyReport readPayload(std::string_view id, std::string_view payload, std::size_t capacity = 0)
{
    // When the fast reader returns nothing, the payload is parsed again with nlohmann so the
    // failure carries a message, wrapped in a FormatError that names the row's id.
    if (std::optional<DailyReport> read = DailyReport::tryFromJsonUtf8(payload, capacity))
        return std::move(*read);
    try {
        const auto json = nlohmann::ordered_json::parse(payload.begin(), payload.end());
        return DailyReport::fromJson(json);
    } catch (const std::exception &e) {
        throw FormatError(QStringLiteral("El parte %1 de la copia local no se puede leer: %2")
                              .arg(QString::fromUtf8(id.data(), qsizetype(id.size())), errorText(e)));
    }
}

// Reads one legacy preferences entry; its errors name the entry so the person can tell which.
nlohmann::ordered_json parseLegacy(const char *key, const QString &text)
{
    try {
        const QByteArray utf8 = text.toUtf8();
        return nlohmann::ordered_json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const nlohmann::json::exception &e) {
        throw FormatError(QStringLiteral("No se pudieron importar los partes de %1: %2")
                              .arg(QLatin1String(key), QString::fromUtf8(e.what())));
    }
}

DailyReport readLegacyReport(const char *key, const nlohmann::ordered_json &json, const QString &where)
{
    // The error names the entry through `where`, for example "elemento 3" for the third array
    // element or "el borrador" for the draft.
    if (!json.is_object())
        throw FormatError(QStringLiteral("No se pudieron importar los partes de %1: %2 no es un objeto")
                              .arg(QLatin1String(key), where));
    try {
        return DailyReport::fromJson(json);
    } catch (const std::exception &e) {
        throw FormatError(QStringLiteral("No se pudieron importar los partes de %1: %2: %3")
                              .arg(QLatin1String(key), where, errorText(e)));
    }
}

// The file's folder and its parents must exist before SQLite can create the file.
const QString &withFolder(const QString &filePath)
{
    // Returns the same path so the constructor can create the folder inside its member
    // initializer, before m_db opens the file.
    AppFolders::ensure(QFileInfo(filePath).absolutePath());
    return filePath;
}

} // namespace

QString ReportDatabase::defaultPath()
{
    return QDir(QDir(AppFolders::data()).filePath(QStringLiteral("Zendrel"))).filePath(QStringLiteral("zendrel.sqlite3"));
}

QString ReportDatabase::columnTime(const DateTime &time)
{
    QString text = time.toIso8601();
    // With no sub-second microseconds the text is widened, e.g. a UTC text ending ".123Z" becomes
    // ".123000Z"; a non-UTC text gets the digits appended at its end.
    if (time.microsecond() == 0) {
        // toIso8601 leaves out zero microsecond digits; put them back before the zone.
        const qsizetype at = time.isUtc() ? text.size() - 1 : text.size();
        text.insert(at, QStringLiteral("000"));
    }
    return text;
}

ReportDatabase::ReportDatabase(const QString &filePath)
    : m_db(withFolder(filePath))
{
    // A file written by a newer Zendrel is left exactly as it is: this version cannot know what
    // its changes mean, and even the journal setting below would rewrite its header.
    const std::int64_t version = m_db.queryInteger("PRAGMA user_version");
    // Equal versions open normally; a lower non-zero version also opens and keeps its schema as it
    // is, since only version 0 reaches createSchema.
    if (version > schemaVersion)
        throw StorageError(QStringLiteral("La copia local es de una versión más nueva de Zendrel (esquema %1; "
                                          "esta versión conoce hasta el %2). Actualiza la aplicación.")
                               .arg(version)
                               .arg(schemaVersion));
    // Before anything else, in this order, on every opening.
    m_db.exec("PRAGMA journal_mode=WAL");
    m_db.exec("PRAGMA synchronous=FULL");
    m_db.exec("PRAGMA foreign_keys=ON");
    // Version 0 means no schema has been written yet; createSchema sets it to schemaVersion, so
    // this runs once per file.
    if (m_db.queryInteger("PRAGMA user_version") == 0)
        createSchema();
}

void ReportDatabase::createSchema()
{
    // Tables and version in one transaction: a crash leaves either a new file or a complete one.
    SqliteTransaction tx(m_db);
    m_db.exec("CREATE TABLE reports ("
              "id TEXT PRIMARY KEY, "
              "status TEXT NOT NULL, "
              "sync_state TEXT NOT NULL, "
              "work_date TEXT NOT NULL, "
              "updated_at TEXT NOT NULL, "
              "payload TEXT NOT NULL)");
    m_db.exec("CREATE INDEX reports_work_date_idx ON reports(work_date)");
    m_db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT)");
    m_db.exec("PRAGMA user_version = " + std::to_string(schemaVersion));
    tx.commit();
}

bool ReportDatabase::legacyImported()
{
    // The key's presence is what counts, whatever its value.
    SqliteStatement done(m_db, "SELECT 1 FROM app_state WHERE key = ?1");
    done.bind(1, std::string_view(kLegacyImported));
    return done.step();
}

void ReportDatabase::importLegacy(const LegacyReportEntries &legacy)
{
    SqliteTransaction tx(m_db);
    // Checked again inside the transaction, so a call after a completed import returns before
    // committing and writes nothing.
    if (legacyImported())
        return;

    SqliteStatement insert(m_db, kInsertReport);
    // An absent entry is skipped, while present text that is empty, malformed or not an array
    // throws; any throw leaves the transaction uncommitted, so neither rows nor the marker are
    // written.
    if (legacy.reports) {
        const auto list = parseLegacy("zendrel_reports_v1", *legacy.reports);
        if (!list.is_array())
            throw FormatError(
                QStringLiteral("No se pudieron importar los partes de zendrel_reports_v1: no es una lista"));
        // Errors number elements from 1: list[0] is reported as "elemento 1".
        for (std::size_t i = 0; i < list.size(); ++i)
            writeRow(insert, readLegacyReport("zendrel_reports_v1", list[i], QStringLiteral("elemento %1").arg(i + 1)));
    }
    if (legacy.draft) {
        const auto json = parseLegacy("zendrel_draft_v1", *legacy.draft);
        const DailyReport draft = readLegacyReport("zendrel_draft_v1", json, QStringLiteral("el borrador"));
        writeRow(insert, draft);
        // The draft becomes the current draft pointer; if its id also appeared in the reports
        // list, the draft's row replaces that one.
        setAppState(QString::fromLatin1(kCurrentDraftId), draft.id);
    }
    // Written last, in the same transaction, so the marker exists only when every row above was
    // written; its value is the import time, though only presence is checked.
    setAppState(QString::fromLatin1(kLegacyImported), Clock::nowUtc().toIso8601());
    tx.commit();
}

QList<DailyReport> ReportDatabase::loadReports()
{
    struct Row {
        std::string id;
        std::string payload;
    };
    std::vector<Row> rows;
    {
        // Rows are copied into owned strings while stepping, and the statement goes out of scope
        // before decoding starts, so the parallel decoding below never touches the database.
        SqliteStatement st(m_db, "SELECT id, payload FROM reports ORDER BY work_date ASC, updated_at ASC");
        while (st.step()) {
            Row &row = rows.emplace_back(Row{std::string(st.textView(0)), {}});
            const std::string_view payload = st.textView(1);
            // Room for the fast reader's padding spares it a copy of each payload.
            row.payload.reserve(payload.size() + DailyReport::kFastReadPadding);
            row.payload.assign(payload);
        }
    }

    // Decoding is nearly all of a load's time and touches no database, so it runs on every core;
    // the first unreadable row in order still decides the error.
    QList<DailyReport> out(qsizetype(rows.size()));
    std::vector<std::exception_ptr> errors(rows.size());
    // Each task writes only its own indices of out and errors, so no locking is needed; out is
    // sized up front so every index through target stays valid.
    DailyReport *const target = out.data();
    // Rows are split into runs of 128 per task: 300 rows give starts 0, 128 and 256, the last run
    // covering rows 256 to 299.
    constexpr std::size_t chunk = 128;
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < rows.size(); at += chunk)
        starts.push_back(at);
    QtConcurrent::blockingMap(starts, [&](std::size_t start) {
        const std::size_t end = std::min(rows.size(), start + chunk);
        for (std::size_t i = start; i < end; ++i) {
            try {
                // The reserved capacity, payload length plus kFastReadPadding, is passed as how
                // many bytes the fast reader may read.
                target[i] = readPayload(rows[i].id, rows[i].payload, rows[i].payload.capacity());
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    });
    // Scanned in row order after all tasks end: with failures at rows 7 and 2, row 2's error is
    // rethrown.
    for (const auto &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
    return out;
}

std::optional<DailyReport> ReportDatabase::loadDraft()
{
    // The join gives no row when the pointer is missing or names a report no longer stored; both
    // return nullopt.
    SqliteStatement st(m_db, "SELECT r.id, r.payload FROM app_state s JOIN reports r ON r.id = s.value "
                             "WHERE s.key = ?1");
    st.bind(1, std::string_view(kCurrentDraftId));
    if (!st.step())
        return std::nullopt;
    return readPayload(st.textView(0), st.textView(1));
}

std::optional<QString> ReportDatabase::currentDraftId()
{
    // No join here, so an id with no stored row still comes back; a NULL value counts as no
    // pointer.
    SqliteStatement st(m_db, "SELECT value FROM app_state WHERE key = ?1 AND value IS NOT NULL");
    st.bind(1, std::string_view(kCurrentDraftId));
    if (!st.step())
        return std::nullopt;
    const std::string_view id = st.textView(0);
    return QString::fromUtf8(id.data(), qsizetype(id.size()));
}

std::optional<DailyReport> ReportDatabase::loadReport(const QString &id)
{
    SqliteStatement st(m_db, "SELECT id, payload FROM reports WHERE id = ?1");
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    return readPayload(st.textView(0), st.textView(1));
}

std::int64_t ReportDatabase::baseRevision(const QString &id, std::int64_t revision) const
{
    const auto step = m_ownPushes.constFind(id);
    // Half-open range, one chain per id: with a chain from 5 to 8, revisions 5, 6 and 7 give 8,
    // while 4 and 8 come back unchanged.
    if (step != m_ownPushes.cend() && step->from <= revision && revision < step->to)
        return step->to;
    return revision;
}

DailyReport ReportDatabase::reconciled(DailyReport report)
{
    // Advanced before the comparison below, so a copy taken at 5 before a push moved the stored
    // synced row to 8 compares as 8 and can match it.
    report.cloudRevision = baseRevision(report.id, report.cloudRevision);
    // A copy already marked synced is saved as it is, apart from the revision move above.
    if (report.syncState == SyncState::synced)
        return report;
    SqliteStatement st(m_db, "SELECT payload FROM reports WHERE id = ?1 AND sync_state = ?2");
    st.bind(1, report.id).bind(2, enumName(SyncState::synced));
    if (!st.step())
        return report;
    // readPayload takes a std::string_view id, so a UTF-8 copy is kept alive for the call.
    const std::string id = report.id.toStdString();
    const DailyReport stored = readPayload(id, st.textView(0));
    if (stored.cloudRevision == report.cloudRevision && report.sameContentAs(stored)) {
        report.syncState = SyncState::synced;
        report.syncError.clear();
    }
    return report;
}

void ReportDatabase::saveDraft(const DailyReport &report)
{
    SqliteTransaction tx(m_db);
    const DailyReport row = reconciled(report);
    SqliteStatement insert(m_db, kInsertReport);
    writeRow(insert, row);
    // Set in the same transaction as the row, so the pointer and the row commit together.
    setAppState(QString::fromLatin1(kCurrentDraftId), report.id);
    tx.commit();
}

void ReportDatabase::saveReport(const DailyReport &report)
{
    SqliteTransaction tx(m_db);
    // Same as saveDraft except that the draft pointer is left as it is.
    const DailyReport row = reconciled(report);
    SqliteStatement insert(m_db, kInsertReport);
    writeRow(insert, row);
    tx.commit();
}

void ReportDatabase::deleteReport(const QString &id)
{
    SqliteTransaction tx(m_db);
    SqliteStatement(m_db, "DELETE FROM reports WHERE id = ?1").bind(1, id).run();
    // Only a pointer naming this id is removed; a pointer to another report stays.
    SqliteStatement(m_db, "DELETE FROM app_state WHERE key = ?1 AND value = ?2")
        .bind(1, std::string_view(kCurrentDraftId))
        .bind(2, id)
        .run();
    tx.commit();
}

void ReportDatabase::writeAll(const QList<DailyReport> &reports)
{
    // No transaction of its own: callers wrap it so the delete and the inserts commit together.
    // Rows are written as given, without reconciled, and app_state is untouched, so the draft
    // pointer may name a report that is gone, and loadDraft then returns nothing.
    m_db.exec("DELETE FROM reports");
    SqliteStatement insert(m_db, kInsertReport);
    for (const DailyReport &report : reports)
        writeRow(insert, report);
}

void ReportDatabase::replaceReports(const QList<DailyReport> &reports)
{
    SqliteTransaction tx(m_db);
    writeAll(reports);
    tx.commit();
}

QList<DailyReport> ReportDatabase::mergeReports(const std::function<QList<DailyReport>(QList<DailyReport>)> &merge)
{
    SqliteTransaction tx(m_db);
    // The read runs inside this transaction, so no other write falls between it and writeAll; if
    // merge throws, nothing is committed.
    QList<DailyReport> merged = merge(loadReports());
    writeAll(merged);
    tx.commit();
    return merged;
}

DailyReport ReportDatabase::recordPushOutcome(const PushOutcome &outcome, const DateTime &now)
{
    const DailyReport &pushed = outcome.pushed;
    SqliteTransaction tx(m_db);
    // The chain is only extended once the row is written: a failed commit leaves it as it was.
    std::optional<OwnPushes> chain;
    // Only a push that moved the revision forward adds a step. One starting inside a known chain
    // extends it from that chain's start: chain 5 to 8 and a push from 8 to 9 give 5 to 9, so a
    // copy still at 6 maps to 9.
    if (pushed.cloudRevision > outcome.fromRevision) {
        OwnPushes step{outcome.fromRevision, pushed.cloudRevision};
        const auto known = m_ownPushes.constFind(pushed.id);
        if (known != m_ownPushes.cend() && known->from <= outcome.fromRevision && outcome.fromRevision <= known->to)
            step.from = known->from;
        chain = step;
    }
    // Checks the pending step first, so the result below already follows the new chain before it
    // is stored; otherwise the stored chains apply.
    const auto baseOf = [&](std::int64_t revision) {
        if (chain && chain->from <= revision && revision < chain->to)
            return chain->to;
        return baseRevision(pushed.id, revision);
    };

    std::optional<DailyReport> stored = loadReport(pushed.id);
    DailyReport result;
    bool write = true;
    // A report deleted while its push ran is stored again as pushed, with the outcome's state and
    // error.
    if (!stored) {
        result = pushed;
        result.syncState = outcome.state;
        result.syncError = outcome.error;
    } else {
        result = *stored;
        const std::int64_t base = baseOf(result.cloudRevision);
        // With newer content, a write happens only when the revision moved; otherwise the row and
        // its updatedAt stay as they are.
        write = base != result.cloudRevision;
        result.cloudRevision = base;
        // Edited since the push began: the newer content keeps its own state and waits for its
        // own push; it only learns the revision its base now has in the cloud.
        const bool sameContent = result.sameContentAs(pushed);
        // A failure cannot unmark content that the cloud already holds at this revision or later.
        const bool alreadyHeld = result.syncState == SyncState::synced && result.cloudRevision >= pushed.cloudRevision;
        // E.g. a failed push to revision 9 on a row stored as synced at 9 leaves it synced; a
        // success always applies, and max keeps the revision from moving back.
        if (sameContent && !(outcome.state != SyncState::synced && alreadyHeld)) {
            result.syncState = outcome.state;
            result.syncError = outcome.error;
            result.cloudRevision = std::max(result.cloudRevision, pushed.cloudRevision);
            write = true;
        }
    }
    if (write) {
        // The caller's time also moves the row within loadReports order among reports of the same
        // work date.
        result.updatedAt = now;
        SqliteStatement insert(m_db, kInsertReport);
        writeRow(insert, result);
    }
    tx.commit();
    if (chain)
        m_ownPushes.insert(pushed.id, *chain);
    return result;
}

std::optional<QString> ReportDatabase::appState(const QString &key)
{
    SqliteStatement st(m_db, "SELECT value FROM app_state WHERE key = ?1");
    st.bind(1, key);
    // A missing key and a NULL value both give nullopt.
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.text(0);
}

void ReportDatabase::setAppState(const QString &key, const QString &value)
{
    SqliteStatement(m_db, "INSERT OR REPLACE INTO app_state (key, value) VALUES (?1, ?2)")
        .bind(1, key)
        .bind(2, value)
        .run();
}

void ReportDatabase::writeRow(SqliteStatement &insert, const DailyReport &report)
{
    std::string payload;
    try {
        // Serialized before the statement is reset or bound, so a JSON failure, such as invalid
        // UTF-8 in a string, leaves the statement untouched.
        payload = report.toJson().dump();
    } catch (const nlohmann::json::exception &e) {
        throw FormatError(QStringLiteral("El parte %1 no se puede guardar: %2").arg(report.id, QString::fromUtf8(e.what())));
    }
    // Lets one prepared statement serve every row of an import or writeAll.
    insert.reset();
    // work_date is written in local time and updated_at in UTC, both through columnTime, so each
    // column's text order matches time order.
    insert.bind(1, report.id)
        .bind(2, report.status)
        .bind(3, enumName(report.syncState))
        .bind(4, columnTime(report.workDate.toLocal()))
        .bind(5, columnTime(report.updatedAt.toUtc()))
        .bind(6, std::string_view(payload))
        .run();
}

} // namespace zendrel
