/*
 * Builds Storage API requests for one bucket and sends them through SupabaseClient::send, so they
 * carry the session token like any other call. The public methods only forward to static
 * coroutines, which take the client as a QPointer and the bucket and path by value. A coroutine
 * therefore holds no reference to the StorageBucket and can outlive it. Each coroutine checks the
 * pointer before use and turns a failed response into storageError. Object URLs are the client's
 * base path, then "/storage/v1/", the route, the encoded bucket, "/" and the encoded path.
 */
#include "platform/supabase/storage_bucket.h"

#include "common/errors.h"
#include "platform/supabase/backend_errors.h"
#include "platform/supabase/supabase_client.h"

namespace zendrel {

using Json = nlohmann::ordered_json;

namespace {

// QPointer reads null once the SupabaseClient has been destroyed, so any call after that fails
// with NetworkError before a request is built.
void requireClient(const QPointer<SupabaseClient> &client)
{
    if (!client)
        throw NetworkError(QStringLiteral("La conexión con el servidor está cerrada."));
}

// The path is set in StrictMode, which reads the percent-escapes as already encoded rather than as
// literal '%' characters. Example: bucket "fotos", path "a b/c.png" and prefix "object/" give
// "/storage/v1/object/fotos/a%20b/c.png" after the base path.
QUrl objectUrl(SupabaseClient &client, const QString &prefix, const QString &bucket, const QString &path)
{
    const QString encoded = QStringLiteral("/storage/v1/") + prefix + QString::fromLatin1(QUrl::toPercentEncoding(bucket))
        + QLatin1Char('/') + StorageBucket::encodedPath(path);
    // An empty path gives the base URL with its own path, onto which the storage path is appended.
    QUrl url = client.endpoint({});
    url.setPath(url.path() + encoded, QUrl::StrictMode);
    return url;
}

} // namespace

StorageBucket::StorageBucket(QPointer<SupabaseClient> client, QString bucket)
    : m_client(std::move(client)), m_bucket(std::move(bucket))
{
}

QString StorageBucket::encodedPath(const QString &path)
{
    QStringList segments;
    // SkipEmptyParts drops the empty segments from leading, trailing or doubled slashes. Encoding
    // each segment on its own keeps the separating slashes literal. An empty or all-slash path
    // gives "".
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return segments.join(QLatin1Char('/'));
}

QCoro::Task<QString> StorageBucket::upload(QString path, QByteArray bytes, QString contentType, bool upsert,
                                           std::chrono::milliseconds timeout) const
{
    return doUpload(m_client, m_bucket, std::move(path), std::move(bytes), std::move(contentType), upsert, timeout);
}

QCoro::Task<QByteArray> StorageBucket::download(QString path, std::chrono::milliseconds timeout) const
{
    return doDownload(m_client, m_bucket, std::move(path), timeout);
}

QCoro::Task<QUrl> StorageBucket::createSignedUrl(QString path, int seconds, std::chrono::milliseconds timeout) const
{
    return doSign(m_client, m_bucket, std::move(path), seconds, timeout);
}

// Uploads go as a POST to object/<bucket>/<path>. x-upsert chooses between replacing an existing
// object and a duplicate error. An empty content type falls back to application/octet-stream.
QCoro::Task<QString> StorageBucket::doUpload(QPointer<SupabaseClient> client, QString bucket, QString path,
                                             QByteArray bytes, QString contentType, bool upsert,
                                             std::chrono::milliseconds timeout)
{
    requireClient(client);
    HttpRequest request;
    request.method = "POST";
    request.url = objectUrl(*client, QStringLiteral("object/"), bucket, path);
    request.headers.emplaceBack("Content-Type", contentType.isEmpty() ? QByteArray("application/octet-stream")
                                                                  : contentType.toUtf8());
    request.headers.emplaceBack("Cache-Control", "max-age=3600");
    request.headers.emplaceBack("x-upsert", upsert ? "true" : "false");
    request.body = std::move(bytes);
    request.timeout = timeout;
    const HttpResponse response = co_await client->send(std::move(request));
    if (!response.ok())
        throw storageError(response);
    const Json json = parseJsonBody(response);
    // The key from the answer is preferred. Without one, the key is rebuilt from the bucket and
    // the caller's unencoded path, so "a//b" comes back as given rather than normalised.
    if (json.is_object() && json.contains("Key") && json["Key"].is_string())
        co_return QString::fromStdString(json["Key"].get<std::string>());
    co_return bucket + QLatin1Char('/') + path;
}

QCoro::Task<QByteArray> StorageBucket::doDownload(QPointer<SupabaseClient> client, QString bucket, QString path,
                                                  std::chrono::milliseconds timeout)
{
    requireClient(client);
    HttpRequest request;
    request.url = objectUrl(*client, QStringLiteral("object/"), bucket, path);
    request.timeout = timeout;
    const HttpResponse response = co_await client->send(std::move(request));
    if (!response.ok())
        throw storageError(response);
    co_return QByteArray(response.body);
}

QCoro::Task<QUrl> StorageBucket::doSign(QPointer<SupabaseClient> client, QString bucket, QString path, int seconds,
                                        std::chrono::milliseconds timeout)
{
    requireClient(client);
    HttpRequest request;
    request.method = "POST";
    request.url = objectUrl(*client, QStringLiteral("object/sign/"), bucket, path);
    request.headers.emplaceBack("Content-Type", "application/json");
    // Sends a body such as {"expiresIn":60}; the value of seconds goes to the server unchecked
    // here.
    request.body = QByteArray::fromStdString(Json{{"expiresIn", seconds}}.dump());
    request.timeout = timeout;
    const HttpResponse response = co_await client->send(std::move(request));
    if (!response.ok())
        throw storageError(response);
    const Json json = parseJsonBody(response);
    if (!json.is_object() || !json.contains("signedURL") || !json["signedURL"].is_string())
        throw BackendError(QStringLiteral("El servidor no devolvió una dirección firmada."), response.status);
    // Checked again because the client may have been destroyed while the request was awaited, and
    // the URL base below is read from it.
    if (!client)
        throw NetworkError(QStringLiteral("La conexión con el servidor está cerrada."));
    // The answer is relative to the storage base; TolerantMode encodes what the server left raw.
    const QString relative = QString::fromStdString(json["signedURL"].get<std::string>());
    const QString base = client->endpoint(QStringLiteral("/storage/v1")).toString();
    co_return QUrl(base + relative, QUrl::TolerantMode);
}

} // namespace zendrel
