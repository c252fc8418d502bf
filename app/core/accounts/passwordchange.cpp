/*
 * Changes the signed-in user's password through the backend and bounds the wait with a limit on
 * the given clock.
 */
#include "core/accounts/passwordchange.h"

#include "core/async/withtimeout.h"
#include "core/backend/backend.h"

namespace Core {

QCoro::Task<> PasswordChange::save(QString password, std::chrono::milliseconds limit)
{
    auto updating = m_backend.auth().updatePassword(password);
    auto limited = Backend::withTimeout(std::move(updating), limit, m_clock);
    co_await limited;
}

} // namespace Core
