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
    // What a table request's verb works with.
    struct Verb
    {
        const HttpRequest &request;
        const Caller &caller;
        PgConnection &c;
        const Schema &schema;
        const Table &table;
    };
    HttpResponse dispatch(const HttpRequest &request, const Caller &caller, PgConnection &c);
    HttpResponse callFunction(const HttpRequest &request, const Caller &caller, PgConnection &c,
                              const QString &name);
    // The booking page's functions answer anyone: each call is counted against the limits of its
    // caller's address (and business and phone) in a transaction of its own before it runs, so a
    // call the function then refuses still counts, and a challenge it presents is spent.
    void countPublicAttempt(const HttpRequest &request, PgConnection &c, const QString &name,
                            const Json &args);
    HttpResponse read(const Verb &v);   // GET, HEAD
    HttpResponse insert(const Verb &v); // POST (with upserts)
    HttpResponse modify(const Verb &v); // PATCH, DELETE
    Context &m_ctx;
};

// A refusal of the database in the REST shape (SQLSTATE, message, details, hint; PGRST raises).
GatewayError fromPgError(const PgError &e, bool anonymous);

} // namespace StandIn
