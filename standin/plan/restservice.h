#pragma once

#include "gateway/context.h"
#include "http/httptypes.h"
#include "pg/pgconnection.h"

namespace StandIn {

// /rest/v1: tables and functions of schema `public`, each request in one transaction as the caller.
class RestService
{
public:
    explicit RestService(Context &context) : m_ctx(context) {}
    HttpResponse handle(const HttpRequest &request, const Caller &caller, PgConnection &c);

private:
    HttpResponse dispatch(const HttpRequest &request, const Caller &caller, PgConnection &c);
    Context &m_ctx;
};

// A refusal of the database in the REST shape (SQLSTATE, message, details, hint; PGRST raises).
GatewayError fromPgError(const PgError &e, bool anonymous);

} // namespace StandIn
