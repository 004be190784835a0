/*
 * Sends one request through a QNetworkAccessManager and awaits it as a coroutine, with its own
 * single-shot timer enforcing the time limit. Once the reply finishes, time-outs and transport
 * failures become exceptions. Any HTTP status, including error statuses, is returned together with
 * the body and lower-cased headers. HttpResponse::header and parseJsonBody serve the callers that
 * read the result.
 */
#include "platform/supabase/http_exchange.h"

#include "common/errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace zendrel {

QByteArray HttpResponse::header(const QByteArray &lowerCaseName) const
{
    // Linear search where the first match wins; the name must be given in lower case, because
    // exchange() stores header names that way.
    for (const auto &[name, value] : headers) {
        if (name == lowerCaseName)
            return value;
    }
    return {};
}

QString timeoutText(std::chrono::milliseconds limit)
{
    // Rounded up to whole seconds, e.g. 1500 ms reads as 2 and 10000 ms as 10.
    const auto seconds = (limit.count() + 999) / 1000;
    return QStringLiteral("El servidor no respondió en %1 segundos.").arg(seconds);
}

QCoro::Task<HttpResponse> exchange(QPointer<QNetworkAccessManager> network, QNetworkRequest request,
                                   QByteArray method, QByteArray body, std::chrono::milliseconds limit)
{
    if (!network)
        throw NetworkError(QStringLiteral("La conexión con el servidor está cerrada."));
    // Only a GET with no body uses get(); every other combination goes through sendCustomRequest
    // with the method as given.
    QNetworkReply *reply = method == "GET" && body.isEmpty() ? network->get(request)
                                                              : network->sendCustomRequest(request, method, body);
    // Our own deadline: a flag tells the time-out apart from a cancel at shutdown.
    auto timedOut = std::make_shared<bool>(false);
    // Parented to the reply, so the timer is destroyed along with it.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    deadline->start(limit);

    co_await reply;
    deadline->stop();
    reply->deleteLater();

    // Checked before the error code, because the timer's abort also shows up as a cancel; this
    // flag is what tells the two apart.
    if (*timedOut)
        throw TimeoutError(timeoutText(limit));
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto error = reply->error();
    // Codes below 100 are transport failures (refused, closed, TLS, cancelled); an answer whose
    // connection broke half-way is one of them and must never pass for a success.
    if (error != QNetworkReply::NoError && (error < 100 || response.status == 0)) {
        if (error == QNetworkReply::OperationCanceledError)
            throw NetworkError(QStringLiteral("La solicitud se canceló."));
        throw NetworkError(QStringLiteral("No se pudo comunicar con el servidor (%1).").arg(reply->errorString()));
    }
    response.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.append({name.toLower(), value});
    co_return response;
}

nlohmann::ordered_json parseJsonBody(const HttpResponse &response)
{
    // A whitespace-only body also counts as empty and gives null.
    if (response.body.trimmed().isEmpty())
        return nullptr;
    auto json = nlohmann::ordered_json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
    if (json.is_discarded())
        throw BackendError(QStringLiteral("El servidor devolvió una respuesta no válida."), response.status);
    return json;
}

} // namespace zendrel
