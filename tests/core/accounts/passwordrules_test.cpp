/*
 * Checks the password rules in their two forms, the message for the first broken rule and the
 * status flags for each rule, with one table of passwords and a few direct calls.
 */
#include "core/accounts/passwordrules.h"

#include "support.h"

using namespace Qt::StringLiterals;

// Length is tested before letter and letter before digit: "123" breaks two rules and gets the
// length message. Letters of other scripts count, even one that takes two UTF-16 units, while only
// the ASCII digits count as digits, so eight letters with three Arabic digits pass the length and
// still lack a number.
TEST(PasswordRules, FirstBrokenRuleInOrder)
{
    const QString length = u"La contraseña debe tener al menos 10 caracteres."_s;
    const QString letter = u"La contraseña debe tener al menos una letra."_s;
    const QString digit = u"La contraseña debe tener al menos un número."_s;
    const struct
    {
        const char *name;
        QString password;
        // No value means that the password is accepted.
        std::optional<QString> message;
    } cases[] = {
        {"ten with one digit", u"abcdefghi1"_s, std::nullopt},
        {"nine", u"abcdefgh1"_s, length},
        {"empty", QString(), length},
        {"short digits only: length comes first", u"123"_s, length},
        {"ten digits", u"0123456789"_s, letter},
        {"eleven letters", u"abcdefghijk"_s, digit},
        {"accented letters and ñ", u"ñáéíóúüÑ99"_s, std::nullopt},
        {"other scripts", u"Пароль2024"_s, std::nullopt},
        {"letter outside the basic plane", u"\U0001D400123456789"_s, std::nullopt},
        {"only non-ASCII digits", u"abcdefgh١٢٣"_s, digit},
        {"fullwidth digit is not a digit", u"abcdefghij１"_s, digit},
        {"blanks count and are kept", u"  abcdef1  "_s, std::nullopt},
        {"nine plus a trailing blank", u"abcdefgh1 "_s, std::nullopt},
        {"symbols are not letters", u"!!!!!!!!!1"_s, letter},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Core::checkPasswordRules(c.password), c.message);
    }
}

// The three rows of the password change follow the same tests as the message.
TEST(PasswordRules, RuleRowsAgreeWithTheMessage)
{
    const Core::PasswordRuleStatus none = Core::passwordRuleStatus(u"!?"_s);
    EXPECT_FALSE(none.longEnough || none.hasLetter || none.hasDigit);
    const Core::PasswordRuleStatus letterAndDigit = Core::passwordRuleStatus(u"a1"_s);
    EXPECT_FALSE(letterAndDigit.longEnough);
    EXPECT_TRUE(letterAndDigit.hasLetter && letterAndDigit.hasDigit);
    // Eleven characters with "ñ" among the letters, enough for all three flags.
    const Core::PasswordRuleStatus all = Core::passwordRuleStatus(u"contraseña1"_s);
    EXPECT_TRUE(all.longEnough && all.hasLetter && all.hasDigit);
}
