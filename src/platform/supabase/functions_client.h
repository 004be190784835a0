#pragma once

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>

namespace zendrel {

class SupabaseClient;

// The project's server functions.
class FunctionsClient {
public:
    explicit FunctionsClient(QPointer<SupabaseClient> client) : m_client(std::move(client)) {}

    // POSTs `body` as JSON to the function and returns its JSON answer (text answers as a JSON
    // string). A failure status, or a JSON answer with a non-null "error", raises BackendError
    // whose text is the function's message.
    QCoro::Task<nlohmann::ordered_json> invoke(QString name, nlohmann::ordered_json body = nlohmann::ordered_json::object(),
                                               std::chrono::milliseconds timeout = {}) const;

private:
    static QCoro::Task<nlohmann::ordered_json> doInvoke(QPointer<SupabaseClient> client, QString name,
                                                        nlohmann::ordered_json body, std::chrono::milliseconds timeout);
    QPointer<SupabaseClient> m_client;
};

} // namespace zendrel
