/*
 * Routes failure reports. Each record is first written to the Qt log under a category named
 * "zendrel." plus its area, then handed to the installed sink if there is one. A single
 * process-wide mutex guards both the category map and the sink. The sink is copied out and called
 * after the lock is released, so a sink that takes long or replaces the sink does not hold it.
 */
#include "common/failures.h"

#include "common/errors.h"

#include <QMutex>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>

namespace zendrel {

namespace {

QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

FailureSink &sink()
{
    static FailureSink current;
    return current;
}

QString typeOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // The name typeid gives for the dynamic type; its form is up to the compiler's library.
        return QString::fromUtf8(typeid(e).name());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
    // A null pointer gives an empty type name.
    return {};
}

void deliver(FailureRecord record)
{
    const QByteArray areaName = record.area.toUtf8();
    const QLoggingCategory &category = failureCategory(areaName.constData());
    // Only the exact severity "warning" logs as a warning; any other value, including an empty
    // one, logs as critical.
    if (record.severity == QStringLiteral("warning"))
        qCWarning(category, "%s", qPrintable(record.message));
    else
        qCCritical(category, "%s", qPrintable(record.message));
    FailureSink current;
    {
        QMutexLocker guard(&lock());
        current = sink();
    }
    // Without a sink the record ends at the log.
    if (!current)
        return;
    try {
        current(record);
    } catch (const std::exception &e) {
        // The sink is the last stop; its own failure can only be logged.
        qCCritical(category, "failure record lost: %s", e.what());
    }
}

} // namespace

const QLoggingCategory &failureCategory(const char *area)
{
    // Categories keep a pointer to their name, so names live as long as the categories.
    static std::map<std::string, std::pair<std::unique_ptr<std::string>, std::unique_ptr<QLoggingCategory>>> known;
    QMutexLocker guard(&lock());
    // Keyed by area text, so every call for the same area returns the same category object.
    auto found = known.find(area);
    if (found == known.end()) {
        auto name = std::make_unique<std::string>(std::string("zendrel.") + area);
        auto category = std::make_unique<QLoggingCategory>(name->c_str());
        found = known.emplace(area, std::make_pair(std::move(name), std::move(category))).first;
    }
    return *found->second.second;
}

void recordFailure(const char *area, std::exception_ptr error, nlohmann::ordered_json details, const QString &severity)
{
    deliver({QString::fromUtf8(area), errorText(error), typeOf(error), std::move(details), severity});
}

void recordFailure(const char *area, const QString &message, nlohmann::ordered_json details, const QString &severity)
{
    deliver({QString::fromUtf8(area), message, QString(), std::move(details), severity});
}

FailureSink setFailureSink(FailureSink next)
{
    QMutexLocker guard(&lock());
    // The swap hands the previous sink back to the caller so it can be put back later; an empty
    // function removes the sink.
    std::swap(sink(), next);
    return next;
}

} // namespace zendrel
