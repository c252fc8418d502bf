#pragma once

#include <QString>
#include <QUrl>

#include <QCoroTask>

namespace Backend {

class AuthClient;

// A sign-in callback that reaches the program as a link of its own scheme ("vendalia:"), opened
// from an e-mail or the browser: the PKCE "?code=" of a sign-up's confirmation, or a one-time
// "?token_hash=" with its "type". Links of any other scheme are never taken.
struct SignInLink
{
    static constexpr QStringView scheme = u"vendalia";

    enum class Kind { None, Code, TokenHash };
    Kind kind = Kind::None;
    QString code;      // Code
    QString tokenHash; // TokenHash
    QString type;      // TokenHash; "magiclink" when the link names none

    static bool isOwnLink(const QString &text);
    // Kind::None for a link of another scheme, an error callback, or one that carries nothing.
    static SignInLink parse(const QString &text);

    // Hands the link to the authentication client (code exchange or token verification). True
    // when it brought a session; a link that is not a sign-in callback, or one the service
    // refuses (used or expired), brings none and leaves the current session as it was.
    static QCoro::Task<bool> take(AuthClient &auth, QString text);
};

} // namespace Backend
