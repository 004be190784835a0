#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <utility>

class QNetworkAccessManager;

namespace zendrel {

// One request of the backend client. Headers the client always adds (apikey, the bearer token)
// are not listed here.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds timeout{0};  // 0: the client's default limit
    bool withSession = true;               // send the user's access token, renewed when needed
};

// An HTTP answer, whatever its status. Failures to get one are exceptions instead.
struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;  // names in lower case

    QByteArray header(const QByteArray &lowerCaseName) const;
    bool ok() const { return status >= 200 && status < 300; }
};

// Sends one request through `network` and waits for its answer or for `limit`. Past the limit
// the request is aborted and TimeoutError raised; a connection failure, a cancel or an answer
// cut short raises NetworkError. An HTTP error status is returned, not raised.
QCoro::Task<HttpResponse> exchange(QPointer<QNetworkAccessManager> network, QNetworkRequest request,
                                   QByteArray method, QByteArray body, std::chrono::milliseconds limit);

// The text of a time-out after `limit`.
QString timeoutText(std::chrono::milliseconds limit);

// Parses a JSON body; an empty body is null. A body that is not JSON raises BackendError.
nlohmann::ordered_json parseJsonBody(const HttpResponse &response);

} // namespace zendrel
