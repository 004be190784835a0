#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

namespace zendrel {

class SupabaseClient;

// One storage bucket: objects under the caller's row-level security. Errors carry Storage's
// logical status (404 for a missing object, 409 for a duplicate) and its code.
class StorageBucket {
public:
    StorageBucket(QPointer<SupabaseClient> client, QString bucket);

    // Stores the bytes at `path`; with `upsert` an existing object is replaced. Returns the
    // object's key ("bucket/path").
    QCoro::Task<QString> upload(QString path, QByteArray bytes, QString contentType, bool upsert,
                                std::chrono::milliseconds timeout = {}) const;
    QCoro::Task<QByteArray> download(QString path, std::chrono::milliseconds timeout = {}) const;
    // An absolute URL that serves the object to a plain GET, without a session, for `seconds`.
    QCoro::Task<QUrl> createSignedUrl(QString path, int seconds, std::chrono::milliseconds timeout = {}) const;

    const QString &name() const { return m_bucket; }

    // "a//b/" becomes "a/b", each segment percent-encoded; the slashes are kept.
    static QString encodedPath(const QString &path);

private:
    static QCoro::Task<QString> doUpload(QPointer<SupabaseClient> client, QString bucket, QString path,
                                         QByteArray bytes, QString contentType, bool upsert,
                                         std::chrono::milliseconds timeout);
    static QCoro::Task<QByteArray> doDownload(QPointer<SupabaseClient> client, QString bucket, QString path,
                                              std::chrono::milliseconds timeout);
    static QCoro::Task<QUrl> doSign(QPointer<SupabaseClient> client, QString bucket, QString path, int seconds,
                                    std::chrono::milliseconds timeout);

    QPointer<SupabaseClient> m_client;
    QString m_bucket;
};

} // namespace zendrel
