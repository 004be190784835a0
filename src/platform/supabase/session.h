#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace zendrel {

// The signed-in user's tokens as the Auth service hands them out. Held in memory by the client
// and, serialised, in the session store; never in preferences or logs.
struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;  // seconds, as given
    qint64 expiresAt = 0;  // Unix seconds
    nlohmann::ordered_json user = nlohmann::ordered_json::object();

    QString userId() const;
    QString email() const;

    // Reads the session JSON of the token endpoint (also the stored form). A missing expires_at
    // is worked out from expires_in and `nowSeconds`. Fails when a token is missing.
    static Session fromJson(const nlohmann::ordered_json &json, qint64 nowSeconds);
    static std::optional<Session> fromStored(const QByteArray &bytes, qint64 nowSeconds);
    nlohmann::ordered_json toJson() const;
    QByteArray toStored() const;
};

// The `exp` claim of a JWT, or 0 when it cannot be read. The signature is not checked: the
// server does that; the client only wants to know when to refresh.
qint64 jwtExpiry(const QString &token);

} // namespace zendrel
