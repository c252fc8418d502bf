#pragma once

#include "core/backend/query.h"
#include "core/backend/transport.h"
#include "core/json/row.h"

#include <QUrl>

#include <QCoroTask>

namespace Backend {

class AuthClient;

// Sends table queries and Postgres-function calls to the REST interface and decodes the reply as
// the JSON it is (ordered keys, 5 and 5.0 kept apart). Failures: Core::BackendError for an answered
// refusal, Core::NetworkError for no answer or a transient one (see fromReply).
class RestClient
{
public:
    RestClient(Transport &keyed, QUrl restBase, AuthClient *auth = nullptr);

    Query from(const QString &table) const { return Query(table); }
    // The rows (array), the row (object) for single/maybe single (null when maybe single finds
    // none), or null for a write without a select or a function returning void.
    // With `abort`, the caller may give the request up (see RequestAbort).
    QCoro::Task<Core::Json> run(Query query, std::shared_ptr<RequestAbort> abort = nullptr);
    // POST /rpc/<function> with the p_ parameters as the JSON body.
    QCoro::Task<Core::Json> rpc(QString function, Core::Json params = Core::Json::object(),
                                std::shared_ptr<RequestAbort> abort = nullptr);

    const QUrl &baseUrl() const { return m_base; }

private:
    Transport &m_transport;
    QUrl m_base;
    AuthClient *m_auth = nullptr;
};

} // namespace Backend
