/*
 * Turns an unsuccessful HTTP reply into the failure the caller throws or returns. The body is
 * parsed leniently, and the status and error code then decide between a refusal and a passing
 * outage. Table and function calls use fromReply(), storage adds its own status from the body and
 * falls back to fromReply(), and the auth variant builds a single error type.
 */
#include "core/backend/replyfailure.h"

#include "core/json/row.h"

using namespace Qt::StringLiterals;

namespace Backend {

namespace {

QString field(const Core::Json &body, const char *key)
{
    if (!body.is_object())
        return {};
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get_ref<const std::string &>());
    return QString::fromStdString(
        it->dump()); // PGRST201 details are a list; a legacy auth code is a number
}

// Cuts to 200 bytes before decoding, then folds runs of whitespace, so a long HTML page becomes
// one short line.
QString bodySnippet(const QByteArray &body)
{
    QString text = QString::fromUtf8(body.left(200)).simplified();
    return text;
}

QString statusText(int status, const QString &message)
{
    if (message.isEmpty())
        return u"El servidor respondió con el estado %1."_s.arg(status);
    // The message is inserted last, so a "%1" inside it stays plain text.
    return u"El servidor respondió con el estado %1: %2"_s.arg(status).arg(message);
}

} // namespace

bool isTransientCode(const QString &code)
{
    // The length test limits the prefixes to five-character SQL states: "08006" matches, "0800"
    // does not.
    if (code.size() == 5 &&
        (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("53")) ||
         code.startsWith(QLatin1String("57"))))
        return true;
    return code == QLatin1String("40001") || code == QLatin1String("40P01") ||
           code == QLatin1String("PGRST000") || code == QLatin1String("PGRST001") ||
           code == QLatin1String("PGRST002") || code == QLatin1String("PGRST003");
}

RestFailure fromReply(int status, const QByteArray &body)
{
    const std::optional<Core::Json> parsed = Core::parseJson(body);
    const bool shaped = parsed && parsed->is_object();
    const QString code = shaped ? field(*parsed, "code") : QString();
    QString message = shaped ? field(*parsed, "message") : QString();
    if (message.isEmpty() && shaped)
        message = field(*parsed, "msg");
    if (message.isEmpty() && shaped)
        message = field(*parsed, "error");
    // Tested before the shape, so the code can outweigh the status: a 400 with code "53300"
    // becomes a NetworkError.
    if (status >= 500 || isTransientCode(code))
        return Core::NetworkError(
            statusText(status, message.isEmpty() ? bodySnippet(body) : message));
    if (!shaped)
        // A proxy's or gateway's page: no service fields; keep its text as the message.
        return Core::BackendError(QString(), statusText(status, bodySnippet(body)), {}, {}, status);
    if (message.isEmpty())
        message = statusText(status, QString());
    return Core::BackendError(code, message, field(*parsed, "details"), field(*parsed, "hint"),
                              status);
}

void throwRestFailure(int status, const QByteArray &body)
{
    RestFailure failure = fromReply(status, body);
    // Throws the held type itself, not the variant, so callers can catch either error by its
    // class.
    if (auto *backend = std::get_if<Core::BackendError>(&failure))
        throw *backend;
    throw std::get<Core::NetworkError>(failure);
}

Core::AuthError authFromReply(int status, const QByteArray &body)
{
    const std::optional<Core::Json> parsed = Core::parseJson(body);
    QString code;
    QString message;
    if (parsed && parsed->is_object()) {
        const auto c = parsed->find("code");
        // Only a string counts as the code here. With {"code": 400, "error_code": "bad_jwt"} the
        // number is passed over and "bad_jwt" is used.
        if (c != parsed->end() && c->is_string())
            code = QString::fromStdString(c->get_ref<const std::string &>());
        if (code.isEmpty())
            code = field(*parsed, "error_code");
        for (const char *key : {"msg", "message", "error_description", "error"}) {
            message = field(*parsed, key);
            if (!message.isEmpty())
                break;
        }
    }
    if (message.isEmpty())
        message = statusText(status, bodySnippet(body));
    return Core::AuthError(message, status, code, status >= 500);
}

RestFailure storageFromReply(int status, const QByteArray &body)
{
    const std::optional<Core::Json> parsed = Core::parseJson(body);
    if (status >= 500 || !parsed || !parsed->is_object())
        return fromReply(status, body);
    // field() gives text for both "404" and 404, so either form converts. A missing or non-numeric
    // value gives 0, and the HTTP status is used instead. An HTTP 400 with statusCode "404" is
    // thus reported as 404.
    int realStatus = field(*parsed, "statusCode").toInt();
    if (realStatus >= 500)
        return Core::NetworkError(statusText(realStatus, field(*parsed, "message")));
    if (realStatus == 0)
        realStatus = status;
    QString message = field(*parsed, "message");
    if (message.isEmpty())
        message = field(*parsed, "error");
    return Core::BackendError(field(*parsed, "code"), message, field(*parsed, "error"), {},
                              realStatus);
}

} // namespace Backend
