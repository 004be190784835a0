/*
 * Calls a named server function with a JSON POST through SupabaseClient::send and turns its answer
 * into JSON or a BackendError. invoke passes the client pointer by value to a static coroutine, so
 * the task does not need the FunctionsClient object to outlive it.
 */
#include "platform/supabase/functions_client.h"

#include "common/errors.h"
#include "platform/supabase/backend_errors.h"
#include "platform/supabase/supabase_client.h"

#include <QRegularExpression>

namespace zendrel {

using Json = nlohmann::ordered_json;

QCoro::Task<Json> FunctionsClient::invoke(QString name, Json body, std::chrono::milliseconds timeout) const
{
    return doInvoke(m_client, std::move(name), std::move(body), timeout);
}

QCoro::Task<Json> FunctionsClient::doInvoke(QPointer<SupabaseClient> client, QString name, Json body,
                                            std::chrono::milliseconds timeout)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // The name becomes part of the URL path, so only letters, digits, underscores and hyphens are
    // accepted.
    if (!plainName.match(name).hasMatch())
        throw InvalidArgument(QStringLiteral("Nombre de función no válido: %1").arg(name));
    if (!client)
        throw NetworkError(QStringLiteral("La conexión con el servidor está cerrada."));
    HttpRequest request;
    request.method = "POST";
    request.url = client->endpoint(QStringLiteral("/functions/v1/") + name);
    request.headers.emplaceBack("Content-Type", "application/json");
    request.body = QByteArray::fromStdString(body.dump());
    request.timeout = timeout;
    const HttpResponse response = co_await client->send(std::move(request));
    // A 2xx answer whose x-relay-error header is "true" still counts as a failure.
    if (!response.ok() || response.header("x-relay-error") == "true")
        throw functionError(name, response);
    const QByteArray type = response.header("content-type");
    // Any content type containing "json" is parsed. Otherwise an empty body gives JSON null and
    // any other body is wrapped as a JSON string.
    if (!type.contains("json")) {
        if (response.body.isEmpty())
            co_return Json();
        co_return Json(response.body.toStdString());
    }
    Json json = parseJsonBody(response);
    // A JSON object with a non-null error field is a failure even under a 2xx status.
    if (json.is_object() && json.contains("error") && !json["error"].is_null())
        throw functionError(name, response);
    co_return json;
}

} // namespace zendrel
