/*
 * Turns a failed HTTP answer from each backend service into an error object. Each function reads
 * the body as a JSON object, treating anything else as an empty one, and pulls text fields through
 * textAt. When the server gave no message, it falls back to a sentence built from the status. Auth
 * codes with a known meaning are replaced by fixed Spanish texts, and Storage's own statusCode can
 * override the HTTP status. isExpiredTokenAnswer reads the same fields to tell an expired token
 * from other refusals.
 */
#include "platform/supabase/backend_errors.h"

#include <nlohmann/json.hpp>

namespace zendrel {

using Json = nlohmann::ordered_json;

namespace {

Json bodyObject(const HttpResponse &response)
{
    // Exceptions are off, so a body that is not JSON, or JSON that is not an object, becomes an
    // empty object and every lookup below simply finds nothing.
    auto json = Json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
    return json.is_object() ? json : Json::object();
}

// A value of the error body as text: strings as they are, other values in JSON form, null empty.
QString textAt(const Json &json, const char *key)
{
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // Numbers and nested values come back as their JSON text, e.g. a field holding 42 reads as
    // "42".
    return QString::fromStdString(it->dump());
}

QString statusText(int status)
{
    return QStringLiteral("El servidor respondió con el estado %1.").arg(status);
}

} // namespace

BackendError postgrestError(const HttpResponse &response)
{
    const Json body = bodyObject(response);
    QString message = textAt(body, "message");
    if (message.isEmpty())
        message = statusText(response.status);
    return BackendError(message, response.status, textAt(body, "code"), textAt(body, "details"), textAt(body, "hint"));
}

AuthError authError(const HttpResponse &response)
{
    const Json body = bodyObject(response);
    // The 2024-01-01 shape carries `code` as text; older ones `error_code`, OAuth ones `error`.
    QString code = body.contains("code") && body["code"].is_string() ? textAt(body, "code") : textAt(body, "error_code");
    if (code.isEmpty())
        code = textAt(body, "error");
    QString message;
    // The first non-empty field in this order wins, e.g. a body with only error_description and
    // error yields the error_description text.
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        message = textAt(body, key);
        if (!message.isEmpty())
            break;
    }
    static const QHash<QString, QString> spanish = {
        {QStringLiteral("invalid_credentials"), QStringLiteral("Usuario o contraseña incorrectos.")},
        {QStringLiteral("invalid_grant"), QStringLiteral("Usuario o contraseña incorrectos.")},
        {QStringLiteral("email_not_confirmed"), QStringLiteral("La cuenta aún no está confirmada.")},
        {QStringLiteral("user_banned"), QStringLiteral("La cuenta está bloqueada.")},
        {QStringLiteral("refresh_token_not_found"), QStringLiteral("La sesión ha caducado. Vuelve a iniciar sesión.")},
        {QStringLiteral("refresh_token_already_used"), QStringLiteral("La sesión ha caducado. Vuelve a iniciar sesión.")},
        {QStringLiteral("session_not_found"), QStringLiteral("La sesión ha caducado. Vuelve a iniciar sesión.")},
        {QStringLiteral("session_expired"), QStringLiteral("La sesión ha caducado. Vuelve a iniciar sesión.")},
        {QStringLiteral("same_password"), QStringLiteral("La nueva contraseña debe ser distinta de la actual.")},
        {QStringLiteral("weak_password"), QStringLiteral("La contraseña es demasiado débil.")},
        {QStringLiteral("over_request_rate_limit"), QStringLiteral("Demasiados intentos. Espera un momento y vuelve a probar.")},
    };
    // A known code overrides whatever message the server sent, so the user sees the Spanish text
    // even when msg was present.
    if (auto it = spanish.find(code); it != spanish.end())
        message = *it;
    if (message.isEmpty())
        message = statusText(response.status);
    return AuthError(message, response.status, code);
}

BackendError storageError(const HttpResponse &response)
{
    const Json body = bodyObject(response);
    // Storage answers 400 for most failures and puts the meaningful status in `statusCode`.
    bool ok = false;
    // statusCode may arrive as a string or a number, and textAt turns both into text, so "404" and
    // 404 both give 404. A non-numeric, zero or negative value keeps the HTTP status instead.
    const int logical = textAt(body, "statusCode").toInt(&ok);
    QString code = textAt(body, "code");
    if (code.isEmpty())
        code = textAt(body, "error");
    QString message = textAt(body, "message");
    if (message.isEmpty())
        message = statusText(response.status);
    return BackendError(message, ok && logical > 0 ? logical : response.status, code);
}

BackendError functionError(const QString &name, const HttpResponse &response)
{
    const Json body = bodyObject(response);
    QString message = textAt(body, "error");
    if (message.isEmpty())
        message = textAt(body, "message");
    // A body that does not start with { or < after trimming becomes the message, limited to its
    // first 300 bytes. JSON without these fields and HTML pages fall through to the generic
    // sentence.
    if (message.isEmpty() && !response.body.trimmed().startsWith('{') && !response.body.trimmed().startsWith('<'))
        message = QString::fromUtf8(response.body.trimmed().left(300));
    if (message.isEmpty())
        message = QStringLiteral("La función %1 respondió con el estado %2.").arg(name).arg(response.status);
    return BackendError(message, response.status, textAt(body, "code"));
}

bool isExpiredTokenAnswer(const HttpResponse &response)
{
    // Only 400, 401 and 403 can mean an expired token; any other status returns false before the
    // body is parsed.
    if (response.status != 400 && response.status != 401 && response.status != 403)
        return false;
    const Json body = bodyObject(response);
    const QString code = textAt(body, "code");
    // This code alone is enough, whatever the message says.
    if (code == QLatin1String("PGRST303"))
        return true;
    // Auth says "token is expired" (bad_jwt, 403); Storage says "jwt expired" (InvalidJWT, 400).
    const QString message = textAt(body, "message") + QLatin1Char(' ') + textAt(body, "msg");
    // Both message and msg are searched. The word "expired" counts only with status 401 or with
    // one of the two codes, so a 400 saying "expired" under some other code is not treated as an
    // expired token.
    return message.contains(QLatin1String("expired"), Qt::CaseInsensitive)
        && (response.status == 401 || code == QLatin1String("bad_jwt") || code == QLatin1String("InvalidJWT"));
}

} // namespace zendrel
