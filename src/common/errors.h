#pragma once

#include <QString>

#include <exception>
#include <string>

namespace zendrel {

// Base of every error the application raises. message() is what screens put after the colon
// in "{what failed}: {error}".
class AppError : public std::exception {
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Wrong or expired credentials, no session where one is needed.
class AuthError : public AppError {
public:
    explicit AuthError(QString message, int status = 0, QString code = {})
        : AppError(std::move(message)), m_status(status), m_code(std::move(code)) {}
    int status() const noexcept { return m_status; }
    const QString &code() const noexcept { return m_code; }

private:
    int m_status;
    QString m_code;
};

// A wait went past its limit; the message is the one the caller gave.
class TimeoutError : public AppError {
public:
    using AppError::AppError;
};

// An answer of PostgREST, Auth, Storage or a server function that is not a success.
class BackendError : public AppError {
public:
    BackendError(QString message, int status = 0, QString code = {}, QString details = {}, QString hint = {})
        : AppError(std::move(message)), m_status(status), m_code(std::move(code)), m_details(std::move(details)),
          m_hint(std::move(hint)) {}
    int status() const noexcept { return m_status; }
    const QString &code() const noexcept { return m_code; }
    const QString &details() const noexcept { return m_details; }
    const QString &hint() const noexcept { return m_hint; }

private:
    int m_status;
    QString m_code;
    QString m_details;
    QString m_hint;
};

// The network could not be reached at all (no answer, connection refused, dropped).
class NetworkError : public AppError {
public:
    using AppError::AppError;
};

// The cloud copy of a report changed since this device last read it.
class ReportSyncConflict : public AppError {
public:
    using AppError::AppError;
};

class InvalidArgument : public AppError {
public:
    using AppError::AppError;
};

// Text or JSON that does not have the required form (a report payload, a date, a backup file).
class FormatError : public AppError {
public:
    using AppError::AppError;
};

// A local database or file operation failed.
class StorageError : public AppError {
public:
    using AppError::AppError;
};

// The text to show for any exception that reached a screen.
QString errorText(const std::exception &e);
QString errorText(std::exception_ptr e);

} // namespace zendrel
