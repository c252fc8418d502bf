// The e-mailed code's texts: refusals turned into sentences and the code as sent.
#include "core/accounts/emailcodesignin.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;

namespace {

// With 429 only "espera" counts and the body's error is ignored: missing means 60, 599.9 is cut to
// 599, and from 600 on a fixed sentence replaces the number. The other statuses here show the
// body's error, followed by the attempts left only when "restantes" is above zero. A body without
// an error, or one that is not an object, gives the general sentence.
TEST(AccountsVerificationRefusal, IsTheWaitOrTheFunctionsOwnWords)
{
    const struct
    {
        const char *name;
        int status;
        const char *body;
        const char *text;
    } cases[] = {
        {"429 without espera waits 60", 429, R"({"error":"x"})",
         "Espera 60 segundos para pedir otro código."},
        {"429 cuts a fraction", 429, R"({"espera":599.9})",
         "Espera 599 segundos para pedir otro código."},
        {"429 from 600 on is an hour", 429, R"({"espera":600})",
         "Pediste demasiados códigos. Intenta en una hora."},
        {"attempts left", 400, R"({"error":"Código incorrecto.","restantes":3})",
         "Código incorrecto. (te quedan 3 intentos)"},
        {"no attempts left", 400,
         R"({"error":"Demasiados intentos. Pide un código nuevo.","restantes":0})",
         "Demasiados intentos. Pide un código nuevo."},
        {"no error text", 400, R"({})", "No se pudo completar"},
        {"not a map", 401, R"("Invalid JWT")", "No se pudo completar"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Core::verificationRefusalText(c.status, Json::parse(c.body)),
                  QString::fromUtf8(c.text));
    }
}

TEST(AccountsVerificationCode, KeepsOnlyAsciiDigits)
{
    // Signs and spaces are dropped wherever they stand, so a code pasted in groups is sent as
    // 123456.
    EXPECT_EQ(Core::codeDigits(u" 12-34 56 "_s), u"123456"_s);
    EXPECT_EQ(Core::codeDigits(u"١٢٣abc"_s), QString()); // Arabic-Indic digits are not ASCII
}

} // namespace
