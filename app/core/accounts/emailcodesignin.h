#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Core {

class LocalStore;
class PasswordChangeFlag;

// The backend calls of the "¿Olvidaste tu contraseña?" dialog: a code e-mailed to the address,
// then a sign-in on this device with it. Refusals fail as sentences (Core::PlainMessage); failures
// without an answer pass on unchanged. Its tasks use the object only before their first wait, so a
// dialog may hold it and close while a call runs.
class EmailCodeSignIn
{
public:
    EmailCodeSignIn(Backend::BackendClient &backend, LocalStore &store,
                    PasswordChangeFlag &passwordChange)
        : m_backend(backend), m_store(store), m_passwordChange(passwordChange)
    {
    }

    // Asks for a code to be e-mailed to `email` for this device.
    QCoro::Task<> sendCode(QString email);
    // Signs in with the typed code. The password-change flag is raised once the code is accepted
    // (the user then picks a new password) and lowered again when the sign-in fails.
    QCoro::Task<> signIn(QString email, QString typedCode);

private:
    Backend::BackendClient &m_backend;
    LocalStore &m_store;
    PasswordChangeFlag &m_passwordChange;
};

// Calls the edge function `codigo-verificacion` and turns its refusals into sentences: 429 becomes
// the wait sentence (or the one-hour sentence from 600 seconds on), any other refusal the
// function's own `error` with the attempts left. Failures without an answer pass on unchanged.
QCoro::Task<Json> callVerificationCode(Backend::BackendClient &backend, Json body);

// The sentence for a refusal of `codigo-verificacion` (status and decoded body).
QString verificationRefusalText(int status, const Json &body);

// The code as sent: the typed text with everything but ASCII digits removed.
QString codeDigits(const QString &typed);

// A stable text naming this installation, made once and kept in the local store.
QCoro::Task<QString> deviceIdentifier(LocalStore &store);
// "Windows · " and the computer's host name.
QString deviceName();

} // namespace Core
