// The e-mailed code: refusals turned into sentences, and a reply without a token hash.
#include "accountsfixture.h"

#include "core/ui/accounts/emailcodedialog.h"
#include "core/ui/kit/frame/dialoglayer.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using Core::Json;

namespace {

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
        EXPECT_EQ(Core::Ui::verificationRefusalText(c.status, Json::parse(c.body)),
                  QString::fromUtf8(c.text));
    }
}

TEST(AccountsVerificationCode, KeepsOnlyAsciiDigits)
{
    EXPECT_EQ(Core::Ui::codeDigits(u" 12-34 56 "_s), u"123456"_s);
    EXPECT_EQ(Core::Ui::codeDigits(u"١٢٣abc"_s), QString()); // Arabic-Indic digits are not ASCII
}

class AccountsEmailCodeDialog : public AccountsUiTest
{
};

// A 200 without `token_hash` is a failure: nothing is verified and the flag ends clear.
TEST_F(AccountsEmailCodeDialog, AReplyWithoutATokenHashIsAFailure)
{
    server.enqueue(ScriptedReply::json(200, R"({"ok":true})"));
    server.enqueue(ScriptedReply::json(200, R"({"ok":true})"));
    auto *context = show(new QWidget);
    auto dialog = Core::Ui::showEmailCodeDialog(*app, context, u" ana@tienda.mx "_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"emailCodeEmail"_s); }));
    EXPECT_EQ(driver->text(u"emailCodeEmail"_s), u"ana@tienda.mx"_s);
    driver->click(u"emailCodeSubmit"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"emailCodeCode"_s); }));
    {
        // While empty, the code field shows its hint: drawing it without the hint looks different.
        auto *code = driver->find<QLineEdit>(u"emailCodeCode"_s);
        QWidget *field = code->parentWidget();
        const QImage withHint = field->grab().toImage();
        code->setPlaceholderText(QString());
        const QImage withoutHint = field->grab().toImage();
        code->setPlaceholderText(u"000000"_s);
        EXPECT_NE(withHint, withoutHint);
    }
    driver->type(u"emailCodeCode"_s, u"12 34 56"_s);
    driver->click(u"emailCodeSubmit"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"emailCodeError"_s); }));
    EXPECT_EQ(driver->text(u"emailCodeError"_s), u"No se pudo completar"_s);
    EXPECT_FALSE(flag().value());
    EXPECT_EQ(requestsTo("/auth/v1/verify"), 0);
    ASSERT_EQ(server.requests().size(), 2u);
    const Json sent = Json::parse(server.requests()[1].body.toStdString());
    EXPECT_EQ(sent["accion"], "entrar");
    EXPECT_EQ(sent["codigo"], "123456");
    EXPECT_EQ(sent["correo"], "ana@tienda.mx");
    EXPECT_TRUE(
        QString::fromStdString(sent["nombre"].get<std::string>()).startsWith(u"Windows · "_s));
    EXPECT_FALSE(sent["dispositivo"].get<std::string>().empty());
    EXPECT_TRUE(driver->find(u"emailCodeSubmit"_s)->isEnabled());
    driver->click(u"emailCodeCancel"_s);
    EXPECT_TRUE(waitUntil([&] { return frame->dialogs()->count() == 0; }));
}

} // namespace
