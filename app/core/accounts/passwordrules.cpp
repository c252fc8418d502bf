/*
 * Checks a new password against three rules, once as separate flags and once as the first sentence
 * to show.
 */
#include "core/accounts/passwordrules.h"

#include <QList>

namespace Core {

using namespace Qt::StringLiterals;

PasswordRuleStatus passwordRuleStatus(const QString &password)
{
    PasswordRuleStatus status;
    status.longEnough = password.size() >= 10;
    // By code point, so letters outside the basic plane (written as surrogate pairs) count too.
    for (const char32_t c : password.toUcs4()) {
        if (QChar::isLetter(c))
            status.hasLetter = true;
        // Digits of other scripts do not count, although letters of any script do.
        if (c >= U'0' && c <= U'9')
            status.hasDigit = true;
    }
    return status;
}

std::optional<QString> checkPasswordRules(const QString &password)
{
    const PasswordRuleStatus status = passwordRuleStatus(password);
    // The order decides the message: "1234" breaks two rules, and the length is the one reported.
    if (!status.longEnough)
        return u"La contraseña debe tener al menos 10 caracteres."_s;
    if (!status.hasLetter)
        return u"La contraseña debe tener al menos una letra."_s;
    if (!status.hasDigit)
        return u"La contraseña debe tener al menos un número."_s;
    return std::nullopt;
}

} // namespace Core
