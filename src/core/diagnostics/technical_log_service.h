#pragma once

#include "common/failures.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

namespace zendrel {

class SupabaseClient;

// Keeps the failures of background work where the office can read them: one JSON line per event
// in "technical.log" under the support folder, and, while a user is signed in to the backend, a
// row of `technical_events`. Recording never fails its caller.
class TechnicalLogService : public std::enable_shared_from_this<TechnicalLogService> {
public:
    // backend: null in local mode, where events go to the file only.
    explicit TechnicalLogService(std::shared_ptr<SupabaseClient> backend = nullptr);

    // Appends the event to the file and sends it to the backend when signed in. Swallows every
    // failure of its own steps (they go to the "zendrel.technical_log" logging category only).
    QCoro::Task<> record(QString area, QString error, QString stackTrace,
                         nlohmann::ordered_json details = nlohmann::ordered_json::object(),
                         QString severity = QStringLiteral("error"));

    // The latest 100 rows of `technical_events`, newest first (rows without a time last).
    // Raises the backend's error; without a backend there is nothing to read.
    QCoro::Task<nlohmann::ordered_json> recent();

    // What recordFailure hands over, from any thread: recorded on the thread that made this
    // service, without anybody waiting.
    void recordInBackground(const FailureRecord &failure);

    // Makes this service the sink of recordFailure for as long as it lives; returns the sink it
    // replaced.
    FailureSink installAsFailureSink();

    // <support folder>/Zendrel/logs/technical.log
    static QString logFilePath();

private:
    std::shared_ptr<SupabaseClient> m_backend;
    // Where background records are delivered: the thread that built the service.
    QObject m_home;
};

} // namespace zendrel
