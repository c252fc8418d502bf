/*
 * Awaits the backend's sign-out and logs a std::exception it throws, instead of passing it on to
 * the caller.
 */
#include "core/ui/app/signout.h"

#include "core/backend/backend.h"
#include "core/ui/app/appcontext.h"

namespace Core::Ui {

QCoro::Task<> signOut(AppContext &app)
{
    try {
        auto signingOut = app.backend.auth().signOut();
        co_await signingOut;
    } catch (const std::exception &error) {
        qWarning("signOut: %s", error.what());
    }
}

} // namespace Core::Ui
