#include "core/diagnostics/technical_log_service.h"

#include "common/clock.h"
#include "common/errors.h"
#include "common/timeout.h"
#include "core/config/app_info.h"
#include "platform/folders.h"
#include "platform/supabase/supabase_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

namespace zendrel {

namespace {

using Json = nlohmann::ordered_json;

// The technical log cannot record its own failures in itself: they only go to this category.
const QLoggingCategory &ownCategory() { return failureCategory("technical_log"); }

const QString kTable = QStringLiteral("technical_events");

// One whole line per call: the lock keeps this process's appends apart, the append mode and
// the single unbuffered write keep them whole against other writers of the file.
QString appendLine(const QString &path, const QByteArray &line)
{
    static QMutex lock;
    QMutexLocker guard(&lock);
    try {
        AppFolders::ensure(QFileInfo(path).absolutePath());
    } catch (const AppError &e) {
        return e.message();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return file.errorString();
    if (file.write(line) != line.size())
        return file.errorString();
    return {};
}

QCoro::Task<> recordEvent(std::shared_ptr<SupabaseClient> backend, QString path, Json event)
{
    const QByteArray line = QByteArray::fromStdString(event.dump()) + '\n';
    const QString fileError = co_await QtConcurrent::run(appendLine, path, line);
    if (!fileError.isEmpty())
        qCWarning(ownCategory, "technical log file not written: %s", qPrintable(fileError));

    if (!backend || !backend->auth().isSignedIn())
        co_return;
    event["user_id"] = backend->auth().userId().toStdString();
    try {
        co_await backend->from(kTable).insert(std::move(event)).execute();
    } catch (...) {
        // Recording this through recordFailure would come straight back here.
        qCWarning(ownCategory, "technical event not sent: %s", qPrintable(errorText(std::current_exception())));
    }
}

QCoro::Task<Json> readRecent(std::shared_ptr<SupabaseClient> backend)
{
    if (!backend)
        co_return Json::array();
    co_return co_await backend->from(kTable)
        .select(QStringLiteral("*"))
        .order(QStringLiteral("created_at"), true, true)
        .limit(100)
        .execute();
}

} // namespace

TechnicalLogService::TechnicalLogService(std::shared_ptr<SupabaseClient> backend) : m_backend(std::move(backend)) {}

QString TechnicalLogService::logFilePath()
{
    return QDir(AppFolders::support()).filePath(QStringLiteral("Zendrel/logs/technical.log"));
}

QCoro::Task<> TechnicalLogService::record(QString area, QString error, QString stackTrace, Json details,
                                          QString severity)
{
    Json event = Json::object();
    event["area"] = area.toStdString();
    event["severity"] = severity.toStdString();
    event["message"] = error.toStdString();
    event["app_version"] = AppInfo::versionWithBuild().toStdString();
    event["device"] = AppInfo::platform().toStdString();
    Json copied = details.is_object() ? std::move(details) : Json::object();
    copied["stack"] = stackTrace.toStdString();
    event["details"] = std::move(copied);
    event["created_at"] = Clock::nowUtc().toIso8601().toStdString();
    // The work runs on what it was given: the service may go before it ends.
    return recordEvent(m_backend, logFilePath(), std::move(event));
}

QCoro::Task<Json> TechnicalLogService::recent() { return readRecent(m_backend); }

void TechnicalLogService::recordInBackground(const FailureRecord &failure)
{
    // Direct on the service's own thread, queued to it from any other.
    QMetaObject::invokeMethod(&m_home, [weak = weak_from_this(), failure] {
        const std::shared_ptr<TechnicalLogService> self = weak.lock();
        if (!self)
            return;
        startDetached(self->record(failure.area, failure.message, failure.stack, failure.details, failure.severity),
                      [](std::exception_ptr e) {
                          qCWarning(ownCategory, "technical event lost: %s", qPrintable(errorText(e)));
                      });
    });
}

FailureSink TechnicalLogService::installAsFailureSink()
{
    return setFailureSink([weak = weak_from_this()](const FailureRecord &failure) {
        if (const std::shared_ptr<TechnicalLogService> self = weak.lock())
            self->recordInBackground(failure);
    });
}

} // namespace zendrel
