#pragma once

#include "http/httptypes.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>

namespace StandIn {

using Json = nlohmann::ordered_json;

// Which service's error shape a failure is rendered in.
enum class Service { Gateway, Rest, Auth, AuthLegacy, Storage, Functions };

// A refusal on its way to the client. Services throw it; render() turns it into the service's
// shape.
struct GatewayError : std::exception
{
    QString code;
    int status = 400;
    QString message;
    std::optional<QString> details;
    std::optional<QString> hint;
    Json extra =
        Json::object(); // more keys of the body (auth `weak_password`, function `restantes`)
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    GatewayError() = default;
    GatewayError(QString c, int s, QString m, std::optional<QString> d = std::nullopt,
                 std::optional<QString> h = std::nullopt)
        : code(std::move(c)), status(s), message(std::move(m)), details(std::move(d)),
          hint(std::move(h))
    {
    }
    const char *what() const noexcept override { return "gateway error"; }
};

// SQLSTATE of a failed statement to the HTTP status the REST service answers with.
// `anonymous` is whether the request ran as the anonymous role (42501 is then 401, not 403).
int httpStatusForSqlState(const QString &sqlstate, bool anonymous);

// Renders an error in the shape of `service`; the only place error bodies are written.
HttpResponse render(const GatewayError &error, Service service);

QByteArray toBytes(const Json &json);
QString jsonString(const Json &j, const char *key); // "" when absent or not a string

} // namespace StandIn
