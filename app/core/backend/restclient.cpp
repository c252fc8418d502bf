/*
 * Runs a query over the transport and shapes the JSON reply to what the query asked for. An
 * expired token is refreshed and the request repeated at most once; any other unsuccessful reply
 * becomes an exception through throwRestFailure(). Function calls take the same path, as rpc()
 * only builds the query.
 */
#include "core/backend/restclient.h"

#include "core/backend/auth.h"
#include "core/backend/replyfailure.h"
#include "core/errors/failures.h"

using namespace Qt::StringLiterals;

namespace Backend {

RestClient::RestClient(Transport &keyed, QUrl restBase, AuthClient *auth)
    : m_transport(keyed), m_base(std::move(restBase)), m_auth(auth)
{
}

// Only a 401 that names an expired or rejected token by code or message qualifies; other 401
// replies go straight to the error path.
static bool expiredToken(const HttpResponse &response)
{
    if (response.status != 401)
        return false;
    const std::optional<Core::Json> body = Core::parseJson(response.body);
    const QString code = body ? Core::text(*body, "code") : QString();
    const QString message = body ? Core::text(*body, "message") : QString();
    return code == QLatin1String("PGRST301") || code == QLatin1String("PGRST303") ||
           message.contains(QLatin1String("JWT expired"));
}

QCoro::Task<Core::Json> RestClient::run(Query query, std::shared_ptr<RequestAbort> abort)
{
    HttpRequest request = query.toRequest(m_base);
    request.abort = std::move(abort);
    HttpResponse response = co_await m_transport.send(request);
    if (expiredToken(response) && m_auth && m_auth->session()) {
        // The token ran out between the check and the request: refresh once and ask again (the
        // gateway refused before running anything, so a retry cannot apply a write twice).
        const bool refreshed = co_await m_auth->refreshSession();
        // If the refresh fails, the first 401 is kept and thrown below. The second send reuses the
        // same request, including its abort handle.
        if (refreshed)
            response = co_await m_transport.send(request);
    }
    if (!response.ok())
        throwRestFailure(response.status, response.body);

    // Must come before parsing: an empty body is a valid answer here and gives null, whereas
    // unreadable text is an error.
    if (response.body.trimmed().isEmpty())
        co_return Core::Json();
    std::optional<Core::Json> body = Core::parseJson(response.body);
    if (!body)
        throw Core::NetworkError(u"El servidor envió una respuesta que no se puede leer."_s);
    switch (query.shape()) {
    case Shape::Rows:
        co_return std::move(*body);
    case Shape::Single:
        if (body->is_array()) { // a server that ignored the object Accept header
            if (body->size() != 1)
                throw Core::BackendError(
                    u"PGRST116"_s, u"Cannot coerce the result to a single JSON object"_s,
                    u"The result contains %1 rows"_s.arg(body->size()), {}, 406);
            co_return std::move((*body)[0]);
        }
        co_return std::move(*body);
    case Shape::MaybeSingle:
        if (!body->is_array())
            co_return std::move(*body);
        // No rows gives null, one row gives that row, and two or more throw the same PGRST116
        // error as Single.
        if (body->empty())
            co_return Core::Json();
        if (body->size() > 1)
            throw Core::BackendError(u"PGRST116"_s,
                                     u"Cannot coerce the result to a single JSON object"_s,
                                     u"The result contains %1 rows"_s.arg(body->size()), {}, 406);
        co_return std::move((*body)[0]);
    }
    co_return std::move(*body);
}

QCoro::Task<Core::Json> RestClient::rpc(QString function, Core::Json params,
                                        std::shared_ptr<RequestAbort> abort)
{
    co_return co_await run(Query::rpc(std::move(function), std::move(params)), std::move(abort));
}

} // namespace Backend
