/*
 * Turns failures of many kinds into the sentence a user would see and compares it with the
 * expected Spanish text. Each table row holds a ready-made exception; the loop hands it to a
 * helper that throws it again, catches it as std::exception and passes it to
 * Core::translateBackendError. The translation therefore has to recover the concrete type from a
 * base reference, as it would in a general catch block. Rows are independent of one another, and
 * many come in near-identical pairs that pin down which rule wins.
 */
#include "core/errors/failures.h"
#include "core/errors/translate.h"

#include "support.h"

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct TranslationCase
{
    const char *name;
    // Holding the failure as an exception_ptr lets one table mix unrelated types without slicing
    // them down to std::exception.
    std::exception_ptr failure;
    QString shown;
};

// The pointer must not be null, because rethrow_exception requires a real exception. Anything not
// derived from std::exception would escape the catch and fail the test.
QString translated(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return Core::translateBackendError(e);
    }
    // Control does not get here, since the rethrow always leaves the try block by throwing.
    return {};
}

// Builds the exception as exactly E, so its dynamic type survives the later rethrow and catch by
// base reference.
template <typename E, typename... Args>
std::exception_ptr make(Args &&...args)
{
    return std::make_exception_ptr(E(std::forward<Args>(args)...));
}

// Expected both for a network failure and for an authentication error with status 0; with status
// 503 the service did answer, so its own message is shown instead.
const QString kNoConnection = u"Sin conexión con el servidor. Revisa tu internet."_s;
const QString kStorageFull =
    u"El almacenamiento de este navegador está lleno. Borra los datos del sitio o usa la app de PC."_s;

TEST(TranslateBackendError, EachFailureGetsItsSentence)
{
    using Core::AuthError;
    using Core::BackendError;
    // The pairs fix the precedence. "nombre_largo" gives the length sentence under 23514 but stays
    // as written under 23505. "Invalid login credentials" wins even over the code weak_password.
    // The word quota, in whatever case, means full storage in network, plain and foreign failures,
    // yet a BackendError saying "quota exceeded" keeps its words.
    const TranslationCase cases[] = {
        {"slot already taken",
         make<BackendError>(u"23P01"_s, u"conflicting key value violates exclusion"_s),
         u"Ese horario ya está ocupado para este recurso."_s},
        {"length check",
         make<BackendError>(u"23514"_s, uR"(violates check constraint "nombre_largo")"_s),
         u"Uno de los textos es demasiado largo."_s},
        {"other check shows the backend's words",
         make<BackendError>(u"23514"_s, u"precio_positivo"_s), u"precio_positivo"_s},
        {"_largo under another code", make<BackendError>(u"23505"_s, u"dup nombre_largo"_s),
         u"dup nombre_largo"_s},
        {"any other backend error",
         make<BackendError>(u"P0001"_s, u"La caja ya está cerrada"_s, u"d"_s, u"h"_s, 400),
         u"La caja ya está cerrada"_s},
        {"backend words mentioning quota stay", make<BackendError>(u"PT429"_s, u"quota exceeded"_s),
         u"quota exceeded"_s},

        {"wrong credentials",
         make<AuthError>(u"Invalid login credentials"_s, 400, u"invalid_credentials"_s),
         u"Correo o contraseña incorrectos."_s},
        {"wrong credentials whatever the code",
         make<AuthError>(u"Invalid login credentials"_s, 400, u"weak_password"_s),
         u"Correo o contraseña incorrectos."_s},
        {"same password",
         make<AuthError>(u"New password should be different"_s, 422, u"same_password"_s),
         u"La contraseña nueva debe ser distinta de la anterior."_s},
        {"weak password",
         make<AuthError>(u"Password is known to be weak"_s, 422, u"weak_password"_s),
         u"Esa contraseña es muy fácil de adivinar. Elige otra."_s},
        {"other auth error",
         make<AuthError>(u"Email not confirmed"_s, 400, u"email_not_confirmed"_s),
         u"Email not confirmed"_s},
        // The unreachable variant that got an answer is still an authentication error: its message.
        {"unreachable auth service",
         make<AuthError>(u"Service Unavailable"_s, 503, QString(), true), u"Service Unavailable"_s},
        // Not reached at all: the HTTP client's words ("Conexión rechazada") must not reach the
        // user.
        {"auth service not reached", make<AuthError>(u"Conexión rechazada"_s, 0, QString(), true),
         kNoConnection},

        {"network failure", make<Core::NetworkError>(u"Connection refused"_s), kNoConnection},
        {"quota before network", make<Core::NetworkError>(u"QUOTA_EXCEEDED while sending"_s),
         kStorageFull},
        {"quota in capitals in a plain message",
         make<Core::PlainMessage>(u"Se superó la QUOTA local"_s), kStorageFull},
        {"quota in a foreign failure",
         std::make_exception_ptr(std::runtime_error("QuotaExceededError")), kStorageFull},
        {"plain message unchanged", make<Core::PlainMessage>(u"Primero abre un turno de caja."_s),
         u"Primero abre un turno de caja."_s},
        {"time-out has its own text", make<Core::TimeoutError>(10s),
         u"El servidor tardó demasiado en responder (más de 10 s)."_s},
        {"local failure",
         make<Core::LocalError>(u"Guardar foto"_s, u"/tmp/x.jpg"_s, u"disco lleno"_s),
         u"Guardar foto (/tmp/x.jpg): disco lleno"_s},
        {"store held by another copy of the program",
         make<Core::StoreInUseError>(u"/datos/almacen.json"_s),
         u"El programa ya está abierto en este equipo."_s},
        {"foreign failure", std::make_exception_ptr(std::runtime_error("algo salió mal")),
         u"algo salió mal"_s},
    };
    for (const TranslationCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translated(c.failure), c.shown);
    }
}

} // namespace
