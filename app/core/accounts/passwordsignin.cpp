/*
 * Signs users in and creates accounts with e-mail and password, keeping the password-change flag
 * in step with the sign-in.
 */
#include "core/accounts/passwordsignin.h"

#include "core/accounts/passwordrules.h"
#include "core/backend/backend.h"
#include "core/errors/failures.h"
#include "core/session/passwordchangeflag.h"

#include <optional>

namespace Core {

QCoro::Task<> PasswordSignIn::signIn(QString email, QString password)
{
    PasswordChangeFlag &passwordChange = m_passwordChange;
    // Also lowers a flag left from earlier when this password meets the rules.
    passwordChange.set(checkPasswordRules(password).has_value());
    try {
        auto signingIn = m_backend.auth().signInWithPassword(email, password);
        co_await signingIn;
    } catch (...) {
        passwordChange.set(false);
        throw;
    }
}

QCoro::Task<> PasswordSignIn::signUp(QString email, QString password)
{
    std::optional<AuthError> refusal;
    try {
        auto signingUp = m_backend.auth().signUp(email, password);
        co_await signingUp;
    } catch (const AuthError &error) {
        // An AuthError whose message contains "already", in any letter case, is swallowed, so
        // signUp ends as a success.
        if (!error.message().toLower().contains(u"already"))
            refusal = error;
    }
    if (refusal)
        throw *refusal;
}

} // namespace Core
