#pragma once

#include "gateway/context.h"
#include "http/httptypes.h"
#include "pg/pgconnection.h"

namespace StandIn {

class AuthService;

// /functions/v1: `codigo-verificacion` (sign-in by e-mailed code) and `usuarios` (team accounts).
// Request bodies of these functions are never logged.
class FunctionsService
{
public:
    FunctionsService(Context &context, AuthService &auth) : m_ctx(context), m_auth(auth) {}
    HttpResponse handle(const HttpRequest &request, const CallerResult &who, PgConnection &c);

private:
    HttpResponse verificationCode(const HttpRequest &r, const Json &body, PgConnection &c);
    HttpResponse users(const HttpRequest &r, const Caller &caller, const Json &body,
                       PgConnection &c);
    Context &m_ctx;
    AuthService &m_auth;
};

} // namespace StandIn
