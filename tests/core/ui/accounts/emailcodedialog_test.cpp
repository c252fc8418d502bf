// The e-mailed code dialog: a reply without a token hash.
#include "accountsfixture.h"

#include "core/ui/accounts/emailcodedialog.h"
#include "core/ui/kit/frame/dialoglayer.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using Core::Json;

namespace {

// One conversation leads the dialog from the address to the code, then to an error, and closes it
// with cancel. The two queued replies are used in order, one for each submit: the same body that
// is enough to move on to the code field is a failure once a code has been sent. The requests are
// then read back to check what the dialog made of the typed text.
class AccountsEmailCodeDialog : public AccountsUiTest
{
};

// A 200 without `token_hash` is a failure: nothing is verified and the flag ends clear.
TEST_F(AccountsEmailCodeDialog, AReplyWithoutATokenHashIsAFailure)
{
    server.enqueue(ScriptedReply::json(200, R"({"ok":true})"));
    server.enqueue(ScriptedReply::json(200, R"({"ok":true})"));
    auto *context = show(new QWidget);
    // The blanks around the address are there to be trimmed, both in the field and in the request.
    auto dialog = Core::Ui::showEmailCodeDialog(emailCodeCalls(), context, u" ana@tienda.mx "_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"emailCodeEmail"_s); }));
    EXPECT_EQ(driver->text(u"emailCodeEmail"_s), u"ana@tienda.mx"_s);
    driver->click(u"emailCodeSubmit"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"emailCodeCode"_s); }));
    {
        // While empty, the code field shows its hint: drawing it without the hint looks different.
        auto *code = driver->find<QLineEdit>(u"emailCodeCode"_s);
        // The parent is grabbed rather than the line edit, so that what it draws around or over
        // the field counts too.
        QWidget *field = code->parentWidget();
        const QImage withHint = field->grab().toImage();
        code->setPlaceholderText(QString());
        const QImage withoutHint = field->grab().toImage();
        code->setPlaceholderText(u"000000"_s);
        EXPECT_NE(withHint, withoutHint);
    }
    // Blanks inside the code are dropped before sending: "12 34 56" goes out as "123456".
    driver->type(u"emailCodeCode"_s, u"12 34 56"_s);
    driver->click(u"emailCodeSubmit"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"emailCodeError"_s); }));
    EXPECT_EQ(driver->text(u"emailCodeError"_s), u"No se pudo completar"_s);
    EXPECT_FALSE(flag().value());
    EXPECT_EQ(requestsTo("/auth/v1/verify"), 0);
    ASSERT_EQ(server.requests().size(), 2u);
    // Request 0 asked for the code; request 1 is the one that carries it.
    const Json sent = Json::parse(server.requests()[1].body.toStdString());
    EXPECT_EQ(sent["accion"], "entrar");
    EXPECT_EQ(sent["codigo"], "123456");
    EXPECT_EQ(sent["correo"], "ana@tienda.mx");
    EXPECT_TRUE(
        QString::fromStdString(sent["nombre"].get<std::string>()).startsWith(u"Windows · "_s));
    EXPECT_FALSE(sent["dispositivo"].get<std::string>().empty());
    // A failed attempt must leave the button usable, so that the user can try again.
    EXPECT_TRUE(driver->find(u"emailCodeSubmit"_s)->isEnabled());
    driver->click(u"emailCodeCancel"_s);
    EXPECT_TRUE(waitUntil([&] { return frame->dialogs()->count() == 0; }));
}

} // namespace
