/*
 * Wraps one SQLite connection with prepared statements, one-shot queries and an immediate
 * transaction, and turns every failing result code into SqliteError. SqliteStatement and
 * SqliteTransaction keep a reference to the SqliteDatabase and report through its fail(), so the
 * database must outlive them. Opening the connection turns on extended result codes and a 5-second
 * busy wait.
 */
#include "features/reports/data/sqlite_database.h"

#include <sqlite3.h>

namespace zendrel {

namespace {

QString messageOf(sqlite3 *db, int rc)
{
    // The connection's message is the specific one ("no such table: x"); errstr covers a missing handle.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

// --- SqliteDatabase ---

SqliteDatabase::SqliteDatabase(const QString &path) : m_path(path)
{
    const int init = sqlite3_initialize();
    if (init != SQLITE_OK)
        throw SqliteError(QString::fromUtf8(sqlite3_errstr(init)), init);
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The message and extended code are read from the handle before it is closed, so the thrown
    // error carries the connection's specific text rather than a generic one.
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqliteError(message, code);
    }
    // From here on, result codes from calls on this connection come in extended form, which is
    // what SqliteError::code() reports.
    sqlite3_extended_result_codes(m_db, 1);
    // A second copy of the application may hold the write lock for a moment; wait for it on
    // this (worker) thread instead of failing the save with "database is locked".
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteDatabase::~SqliteDatabase()
{
    // close_v2 defers the close until every statement is finalised, so a leak cannot keep it half-open.
    if (m_db)
        sqlite3_close_v2(m_db);
}

void SqliteDatabase::check(int rc) const
{
    // ROW and DONE count as success, so the same check can wrap bind calls as well as step
    // results.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(rc);
}

void SqliteDatabase::fail(int rc) const { throw SqliteError(messageOf(m_db, rc), rc); }

void SqliteDatabase::exec(std::string_view sql)
{
    const std::string text(sql);
    char *error = nullptr;
    // sqlite3_exec runs each statement in the text in turn and stops at the first failure; the
    // error text it allocates is released with sqlite3_free, which also accepts null.
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : messageOf(m_db, rc);
        sqlite3_free(error);
        throw SqliteError(message, sqlite3_extended_errcode(m_db));
    }
}

std::optional<QString> SqliteDatabase::queryText(std::string_view sql)
{
    SqliteStatement st(*this, sql);
    // No row and a NULL first column both give nullopt.
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.text(0);
}

std::int64_t SqliteDatabase::queryInteger(std::string_view sql)
{
    SqliteStatement st(*this, sql);
    // No row gives 0, so an absent value and a stored 0 read the same.
    return st.step() ? st.integer(0) : 0;
}

// --- SqliteStatement ---

SqliteStatement::SqliteStatement(SqliteDatabase &db, std::string_view sql) : m_db(db)
{
    // The byte length is passed, so sql need not end in a null character.
    const int rc = sqlite3_prepare_v2(db.handle(), sql.data(), int(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // The statement is cleared before fail throws because the destructor does not run for a
        // constructor that throws.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        db.fail(rc);
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

SqliteStatement &SqliteStatement::bind(int index, std::string_view utf8)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes at once, which the QString
    // overload needs because its UTF-8 buffer is gone when it returns.
    m_db.check(sqlite3_bind_text64(m_stmt, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return bind(index, std::string_view(utf8.constData(), size_t(utf8.size())));
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    m_db.check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail never returns, so control cannot reach the end of the function.
    m_db.fail(rc);
}

void SqliteStatement::run()
{
    // Steps until DONE, discarding any rows; an error at any step throws.
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    // reset rewinds the statement, and clear_bindings sets every parameter back to NULL, so a
    // reused statement never carries a value from its previous run.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::string_view SqliteStatement::textView(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A NULL column gives a null pointer, which becomes an empty view.
    return data ? std::string_view(data, size_t(size)) : std::string_view();
}

QString SqliteStatement::text(int column) const
{
    const std::string_view v = textView(column);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

// --- SqliteTransaction ---

SqliteTransaction::SqliteTransaction(SqliteDatabase &db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction()
{
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit()
{
    m_db.exec("COMMIT");
    m_done = true;
}

} // namespace zendrel
