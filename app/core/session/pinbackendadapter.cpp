/*
 * Forwards the PIN lock's calls to the backend client, which is held by reference and must outlive
 * the adapter.
 */
#include "core/session/pinbackendadapter.h"

#include "core/backend/backend.h"
#include "core/errors/failures.h"

using namespace Qt::StringLiterals;

namespace Core {

QCoro::Task<Json> BackendPinAdapter::callFunction(QString name, Json params)
{
    auto call = m_backend.rpc(std::move(name), std::move(params));
    co_return co_await call;
}

QCoro::Task<> BackendPinAdapter::signInAgain(QString password)
{
    const std::optional<Backend::AuthUser> user = m_backend.auth().currentUser();
    // Thrown inside the coroutine, this reaches the caller when it awaits the task, as a refused
    // sign-in does.
    if (!user || user->email.isEmpty())
        throw PlainMessage(u"No hay una sesión abierta. Vuelve a entrar con tu correo."_s);
    auto signIn = m_backend.auth().signInWithPassword(user->email, std::move(password));
    co_await signIn;
}

} // namespace Core
