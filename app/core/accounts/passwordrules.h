#pragma once

#include <QString>

#include <optional>

namespace Core {

// Which of the three password rules a text meets; the forced password change shows one row per
// rule.
struct PasswordRuleStatus
{
    bool longEnough = false; // at least 10 UTF-16 code units
    bool hasLetter = false;  // any Unicode letter (general category L)
    bool hasDigit = false;   // an ASCII digit 0 to 9
};

// The text is checked exactly as passed: blanks count as characters and are never trimmed.
PasswordRuleStatus passwordRuleStatus(const QString &password);

// The sentence of the first rule the password breaks (length, then letter, then digit), or nothing
// when it meets all three. Every place that takes a new password uses this one check.
std::optional<QString> checkPasswordRules(const QString &password);

} // namespace Core
