/*
 * Turns the Auth service's token JSON into a Session and back, and reads a session from its stored
 * byte form. fromJson requires both tokens and keeps a given token_type. When expires_at is
 * missing, it fills it from expires_in, or failing that from the access token's own exp claim.
 * fromStored also requires a stored expires_at and turns a FormatError into an empty optional.
 * toStored is toJson dumped, so the received form and the stored form share one layout.
 */
#include "platform/supabase/session.h"

#include "common/errors.h"

#include <QList>
#include <QStringView>

namespace zendrel {

using Json = nlohmann::ordered_json;

namespace {

// Returns an empty string when the key is absent or is not a string, so fromJson treats a
// wrong-typed token the same as a missing one.
QString stringAt(const Json &json, const char *key)
{
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// Yields 0 for a missing or non-numeric key; 0 also serves as "unknown" for the expiry fields.
qint64 integerAt(const Json &json, const char *key)
{
    auto it = json.find(key);
    if (it == json.end() || !it->is_number())
        return 0;
    return it->get<qint64>();
}

} // namespace

QString Session::userId() const { return stringAt(user, "id"); }
QString Session::email() const { return stringAt(user, "email"); }

Session Session::fromJson(const Json &json, qint64 nowSeconds)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("La sesión recibida no es válida."));
    Session s;
    s.accessToken = stringAt(json, "access_token");
    s.refreshToken = stringAt(json, "refresh_token");
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty())
        throw FormatError(QStringLiteral("La sesión recibida no es válida."));
    const QString type = stringAt(json, "token_type");
    if (!type.isEmpty())
        s.tokenType = type;
    s.expiresIn = integerAt(json, "expires_in");
    s.expiresAt = integerAt(json, "expires_at");
    // Example: with expires_at absent, expires_in 3600 and now 1000, expires_at becomes 4600. With
    // expires_in also 0, the JWT's exp is used, and a token without a readable exp leaves it at 0.
    if (s.expiresAt == 0)
        s.expiresAt = s.expiresIn > 0 ? nowSeconds + s.expiresIn : jwtExpiry(s.accessToken);
    if (auto it = json.find("user"); it != json.end() && it->is_object())
        s.user = *it;
    return s;
}

std::optional<Session> Session::fromStored(const QByteArray &bytes, qint64 nowSeconds)
{
    // Parsing with exceptions turned off gives a discarded value on malformed bytes, which
    // is_object rejects, so corrupt storage gives nullopt instead of throwing.
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    // A stored session counts only with both tokens and its expiry, as in the official clients.
    if (!json.is_object() || !json.contains("expires_at"))
        return std::nullopt;
    try {
        return fromJson(json, nowSeconds);
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

Json Session::toJson() const
{
    Json out = Json::object();
    out["access_token"] = accessToken.toStdString();
    out["token_type"] = tokenType.toStdString();
    out["expires_in"] = expiresIn;
    out["expires_at"] = expiresAt;
    out["refresh_token"] = refreshToken.toStdString();
    out["user"] = user;
    return out;
}

QByteArray Session::toStored() const { return QByteArray::fromStdString(toJson().dump()); }

qint64 jwtExpiry(const QString &token)
{
    const QList<QStringView> parts = QStringView(token).split(u'.');
    // A JWT is header, payload and signature; anything that is not exactly three dot-separated
    // parts gives 0.
    if (parts.size() != 3)
        return 0;
    // JWT parts are base64url without padding, hence both flags.
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(),
                                                      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const Json claims = Json::parse(payload.constBegin(), payload.constEnd(), nullptr, false);
    return claims.is_object() ? integerAt(claims, "exp") : 0;
}

} // namespace zendrel
