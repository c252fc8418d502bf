/*
 * Turns a call by function name into a POST under a time limit, and its answer into JSON. The
 * reply is decoded before the status is judged, so a FunctionError carries its body in the same
 * form as a success.
 */
#include "core/backend/functions.h"

#include "core/backend/functionerror.h"
#include "core/backend/limitedcall.h"
#include "core/backend/query.h"

namespace Backend {

FunctionsClient::FunctionsClient(Transport &keyed, QUrl functionsBase,
                                 std::chrono::milliseconds limit, const Core::Clock &clock)
    : m_transport(keyed), m_base(std::move(functionsBase)), m_limit(limit), m_clock(clock)
{
}

static Core::Json decode(const QByteArray &body)
{
    // A body of whitespace alone counts as empty too.
    if (body.trimmed().isEmpty())
        return Core::Json();
    if (std::optional<Core::Json> json = Core::parseJson(body))
        return std::move(*json);
    return Core::Json(body.toStdString());
}

QCoro::Task<FunctionReply> FunctionsClient::invoke(QString name, Core::Json body,
                                                   std::optional<std::chrono::milliseconds> limit)
{
    HttpRequest request;
    request.method = "POST";
    // The name is encoded on its own, so a slash in it becomes %2F and adds no path segment.
    request.url = QUrl::fromEncoded(m_base.toEncoded() + '/' + detail::encodeQueryComponent(name),
                                    QUrl::StrictMode);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json");
    // The replace handler puts U+FFFD where a string holds invalid UTF-8; the default one would
    // throw.
    request.body =
        QByteArray::fromStdString(body.dump(-1, ' ', false, Core::Json::error_handler_t::replace));
    auto sending = sendWithin(m_transport, std::move(request), limit.value_or(m_limit), m_clock);
    const HttpResponse response = co_await sending;
    FunctionReply reply{response.status, decode(response.body)};
    if (!response.ok())
        throw FunctionError(name, response.status, std::move(reply.body),
                            QString::fromUtf8(response.header("sb-error-code")));
    co_return reply;
}

} // namespace Backend
