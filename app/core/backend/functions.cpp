/*
 * Sends one JSON POST per call through the given transport and decodes the reply before looking at
 * the status, so a failure carries its body in the same form as a success.
 */
#include "core/backend/functions.h"

#include "core/backend/functionerror.h"
#include "core/backend/query.h"

namespace Backend {

FunctionsClient::FunctionsClient(Transport &keyed, QUrl functionsBase)
    : m_transport(keyed), m_base(std::move(functionsBase))
{
}

static Core::Json decode(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return Core::Json();
    if (std::optional<Core::Json> json = Core::parseJson(body))
        return std::move(*json);
    return Core::Json(body.toStdString());
}

QCoro::Task<FunctionReply> FunctionsClient::invoke(QString name, Core::Json body)
{
    HttpRequest request;
    request.method = "POST";
    // The name is percent-encoded, so a slash in it becomes %2F and it stays one path segment.
    request.url = QUrl::fromEncoded(m_base.toEncoded() + '/' + detail::encodeQueryComponent(name),
                                    QUrl::StrictMode);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json");
    // With `replace`, invalid UTF-8 in a string is written as U+FFFD; the default handler would
    // throw.
    request.body =
        QByteArray::fromStdString(body.dump(-1, ' ', false, Core::Json::error_handler_t::replace));
    const HttpResponse response = co_await m_transport.send(std::move(request));
    FunctionReply reply{response.status, decode(response.body)};
    if (!response.ok())
        throw FunctionError(name, response.status, std::move(reply.body),
                            QString::fromUtf8(response.header("sb-error-code")));
    co_return reply;
}

} // namespace Backend
