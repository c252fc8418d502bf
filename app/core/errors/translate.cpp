#include "core/errors/translate.h"

#include "core/errors/failures.h"

using namespace Qt::StringLiterals;

namespace Core {

namespace {

QString noConnectionSentence()
{
    return u"Sin conexión con el servidor. Revisa tu internet."_s;
}

QString backendSentence(const BackendError &error)
{
    if (error.code() == u"23P01")
        return u"Ese horario ya está ocupado para este recurso."_s;
    if (error.code() == u"23514" && error.message().contains(u"_largo"))
        return u"Uno de los textos es demasiado largo."_s;
    return error.message();
}

QString authSentence(const AuthError &error)
{
    // The authentication service was not reached at all (refused, reset, timed out, unknown host):
    // the HTTP client's own words would reach the user otherwise.
    if (error.unreachable() && error.httpStatus() == 0)
        return noConnectionSentence();
    if (error.message() == u"Invalid login credentials")
        return u"Correo o contraseña incorrectos."_s;
    if (error.code() == u"same_password")
        return u"La contraseña nueva debe ser distinta de la anterior."_s;
    if (error.code() == u"weak_password")
        return u"Esa contraseña es muy fácil de adivinar. Elige otra."_s;
    return error.message();
}

} // namespace

QString translateBackendError(const std::exception &failure)
{
    if (const auto *backend = dynamic_cast<const BackendError *>(&failure))
        return backendSentence(*backend);
    if (const auto *auth = dynamic_cast<const AuthError *>(&failure))
        return authSentence(*auth);

    const auto *own = dynamic_cast<const Failure *>(&failure);
    const QString text = own ? own->text() : QString::fromUtf8(failure.what());
    // A full local quota is recognised by its words, whatever raised it; it goes before the network
    // test.
    if (text.contains(u"quota", Qt::CaseInsensitive))
        return u"El almacenamiento de este navegador está lleno. Borra los datos del sitio o usa la app de PC."_s;
    if (dynamic_cast<const NetworkError *>(&failure))
        return noConnectionSentence();
    return text;
}

} // namespace Core
