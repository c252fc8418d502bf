/*
 * Turns failures into HTTP answers: one function maps a PostgreSQL error code to a status, and
 * render writes a GatewayError as the JSON that clients of the given service expect. The JSON
 * helpers keep odd input from throwing, on output through toBytes and on reading through
 * jsonString.
 */
#include "gateway/gatewayerror.h"

namespace StandIn {

// Full codes are tested before their two-character classes, and the order matters: 57P01 gives 503
// although class 57 gives 500, and 53400 gives 500 although class 53 gives 503. A code in no
// listed class, such as 23502, ends as 400.
int httpStatusForSqlState(const QString &s, bool anonymous)
{
    if (s.size() != 5)
        return 500;
    if (s == QStringLiteral("23503") || s == QStringLiteral("23505"))
        return 409;
    if (s == QStringLiteral("42P01") || s == QStringLiteral("42883"))
        return 404;
    // An anonymous caller may gain the right by signing in, hence 401; a known one gets 403.
    if (s == QStringLiteral("42501"))
        return anonymous ? 401 : 403;
    if (s == QStringLiteral("42P17") || s == QStringLiteral("53400"))
        return 500;
    if (s == QStringLiteral("25006"))
        return 405;
    if (s == QStringLiteral("21000"))
        return 500;
    if (s == QStringLiteral("57P01"))
        return 503;
    if (s == QStringLiteral("P0001"))
        return 400;
    // Lets SQL code choose the status itself: PT418 gives 418, while PT999 and PTabc give 500.
    if (s.startsWith(QStringLiteral("PT"))) {
        bool ok = false;
        const int status = s.mid(2).toInt(&ok);
        return ok && status >= 100 && status <= 599 ? status : 500;
    }
    const QString cls = s.left(2);
    if (cls == QStringLiteral("08") || cls == QStringLiteral("53"))
        return 503;
    if (cls == QStringLiteral("57") || cls == QStringLiteral("P0"))
        return 500;
    if (cls == QStringLiteral("28") || cls == QStringLiteral("0L") || cls == QStringLiteral("0P"))
        return 403;
    static const char *const serverClasses[] = {"09", "25", "2D", "38", "39", "3B", "40",
                                                "54", "55", "58", "F0", "HV", "XX"};
    for (const char *c : serverClasses)
        if (cls == QLatin1String(c))
            return 500;
    return 400;
}

// Invalid UTF-8 is replaced; the default handler would throw.
QByteArray toBytes(const Json &json)
{
    return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A non-object, a missing key and a non-string value all read as an empty string.
QString jsonString(const Json &j, const char *key)
{
    if (!j.is_object())
        return {};
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

static Json optionalText(const std::optional<QString> &v)
{
    return v ? Json(v->toStdString()) : Json(nullptr);
}

HttpResponse render(const GatewayError &e, Service service)
{
    Json body = Json::object();
    int status = e.status;
    switch (service) {
    case Service::Gateway:
        body["message"] = e.message.toStdString();
        if (e.hint)
            body["hint"] = e.hint->toStdString();
        break;
    case Service::Rest:
        body["code"] = e.code.toStdString();
        body["message"] = e.message.toStdString();
        // Details given as JSON in extra win over the plain text; absent ones are written as null.
        body["details"] =
            e.extra.contains("details") ? e.extra["details"] : optionalText(e.details);
        body["hint"] = optionalText(e.hint);
        break;
    case Service::Auth:
        body["code"] = e.code.toStdString();
        body["message"] = e.message.toStdString();
        break;
    case Service::AuthLegacy:
        body["code"] = e.status;
        body["error_code"] = e.code.toStdString();
        body["msg"] = e.message.toStdString();
        break;
    case Service::Storage:
        body["statusCode"] = std::to_string(e.status);
        body["code"] = e.code.toStdString();
        body["error"] = e.extra.contains("error") ? e.extra["error"] : Json(e.code.toStdString());
        body["message"] = e.message.toStdString();
        // The real status stays in the body as text: 413 is sent as HTTP 400 with statusCode
        // "413", while 503 remains 503.
        status = e.status >= 500 ? e.status : 400;
        break;
    case Service::Functions:
        body["error"] = e.message.toStdString();
        break;
    }
    // Merged last, so an extra entry overwrites a field of the same name.
    if (service != Service::Rest && service != Service::Storage)
        for (auto it = e.extra.begin(); it != e.extra.end(); ++it)
            body[it.key()] = it.value();
    HttpResponse r = HttpResponse::json(status, toBytes(body));
    for (const auto &[k, v] : e.headers)
        r.setHeader(k, v);
    if (service == Service::Auth || service == Service::AuthLegacy)
        r.setHeader("x-sb-error-code", e.code.toUtf8());
    return r;
}

} // namespace StandIn
