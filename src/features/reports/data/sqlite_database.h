#pragma once

#include "common/errors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zendrel {

// A failed SQLite call. The message is SQLite's own text; code() is the extended result code.
class SqliteError : public StorageError {
public:
    SqliteError(QString message, int code) : StorageError(std::move(message)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

class SqliteDatabase;

// One prepared statement; finalised on destruction. Parameters are numbered from 1, columns from 0.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase &db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    SqliteStatement &bind(int index, std::string_view utf8);
    SqliteStatement &bind(int index, const QString &text);
    SqliteStatement &bindNull(int index);

    // Advances to the next row; false once the statement is done.
    bool step();
    // Runs a statement that returns no rows (or whose rows are of no interest).
    void run();
    void reset();

    bool isNull(int column) const;
    std::string_view textView(int column) const; // valid until the next step, reset or destruction
    QString text(int column) const;
    std::int64_t integer(int column) const;

private:
    SqliteDatabase &m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// A thin owner of one sqlite3 connection. Not thread-safe: one thread at a time uses it.
class SqliteDatabase {
public:
    // Opens (and creates) the file; throws SqliteError.
    explicit SqliteDatabase(const QString &path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Runs one or more statements without results.
    void exec(std::string_view sql);
    // The first column of the first row, none when there is no row or it is NULL.
    std::optional<QString> queryText(std::string_view sql);
    std::int64_t queryInteger(std::string_view sql);

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

    // Throws SqliteError with the connection's current message when rc is not a success code.
    void check(int rc) const;
    [[noreturn]] void fail(int rc) const;

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
};

// BEGIN IMMEDIATE on construction; rolls back on destruction unless commit() succeeded.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase &db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteDatabase &m_db;
    bool m_done = false;
};

} // namespace zendrel
