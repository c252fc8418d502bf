#pragma once

#include <QString>

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Core {

class PasswordChangeFlag;

// The backend calls of the sign-in screen: signing in with e-mail and password, and creating an
// account. Its tasks use the object only before their first wait, so a screen may hold it and
// close while a call runs.
class PasswordSignIn
{
public:
    PasswordSignIn(Backend::BackendClient &backend, PasswordChangeFlag &passwordChange)
        : m_backend(backend), m_passwordChange(passwordChange)
    {
    }

    // Signs in. A password that no longer meets the rules sets the password-change flag before
    // the session arrives (the root view then asks for a new one); a failed sign-in clears it.
    QCoro::Task<> signIn(QString email, QString password);
    // Creates an account. An address that already has one is not revealed: it reads as a new one.
    QCoro::Task<> signUp(QString email, QString password);

private:
    Backend::BackendClient &m_backend;
    PasswordChangeFlag &m_passwordChange;
};

} // namespace Core
