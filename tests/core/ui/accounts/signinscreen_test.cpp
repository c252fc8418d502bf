// The sign-in screen and the remembered addresses, against a scripted backend.
#include "accountsfixture.h"

#include "core/ui/accounts/emailcodedialog.h"
#include "core/ui/accounts/rememberemail.h"
#include "core/ui/accounts/signinscreen.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/run/accountscreenservices.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

struct SuggestionCase
{
    const char *name;
    const char *typed;
    QStringList expected;
};

TEST(AccountsEmailSuggestions, OffersRememberedAddressesContainingTheText)
{
    const QStringList remembered{u"ana@tienda.mx"_s, u"caja2@tienda.mx"_s, u"luis@otro.mx"_s};
    // The text may match anywhere: "  TIENDA " is trimmed, compared without case and found in the
    // middle of two addresses, while "an" is found in one. A whole address contains itself, yet
    // offers nothing because there is nothing left to complete.
    const SuggestionCase cases[] = {
        {"empty field offers all", "", remembered},
        {"any case, trimmed", "  TIENDA ", {u"ana@tienda.mx"_s, u"caja2@tienda.mx"_s}},
        {"first letters", "an", {u"ana@tienda.mx"_s}},
        {"the whole address offers nothing", "ana@tienda.mx", {}},
        {"nothing matching", "zz", {}},
    };
    for (const SuggestionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole lists also fixes the order, which stays that of the remembered
        // addresses.
        EXPECT_EQ(Core::Ui::emailSuggestions(remembered, QString::fromUtf8(c.typed)), c.expected);
    }
}

class AccountsSignInScreen : public AccountsUiTest
{
};

// Remembered or declined addresses are never offered again, whatever their capitals.
TEST_F(AccountsSignInScreen, NotingAnAddressSkipsKnownOnes)
{
    // The first list holds the remembered addresses and the second the declined ones, both in
    // small letters. Each write is finished before the loop reads them.
    runTask(store->setTextList(u"login:correos"_s, {u"ana@tienda.mx"_s}));
    runTask(store->setTextList(u"login:correos_no"_s, {u"no@tienda.mx"_s}));
    const struct
    {
        const char *typed;
        std::optional<QString> pending;
    } cases[] = {{"Ana@Tienda.MX", std::nullopt},
                 {"NO@tienda.mx", std::nullopt},
                 {"Luis@Tienda.mx", u"luis@tienda.mx"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // An earlier value is put in place for each case, so a known address has to clear it.
        // Starting from empty, doing nothing would pass the first two cases as well.
        accounts.pendingEmailToRemember = u"previous@x.mx"_s;
        Core::Ui::noteEmailToRemember(*store, accounts, QString::fromUtf8(c.typed));
        EXPECT_EQ(accounts.pendingEmailToRemember, c.pending);
    }
}

TEST_F(AccountsSignInScreen, TheEyeButtonShowsAndHidesThePassword)
{
    show(new Core::Ui::SignInScreen(Core::PasswordSignIn(app->backend, app->passwordChange),
                                    accounts, Core::Ui::signInServices(*app)));
    auto *password = driver->find<QLineEdit>(u"signInPassword"_s);
    auto *eye = driver->find<QToolButton>(u"signInShowPassword"_s);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(eye->toolTip(), u"Mostrar contraseña"_s);
    driver->click(u"signInShowPassword"_s);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->toolTip(), u"Ocultar contraseña"_s);
}

// While a sign-in runs the buttons are disabled; a refusal clears the flag raised for a
// rule-breaking password and forgets the pending address; the e-mail is sent trimmed with its
// capitals.
TEST_F(AccountsSignInScreen, ARefusedSignInWithAShortPasswordLeavesTheFlagClear)
{
    ScriptedReply refused = ScriptedReply::json(
        400,
        R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})");
    refused.delay = std::chrono::milliseconds(200);
    server.enqueue(refused);
    show(new Core::Ui::SignInScreen(Core::PasswordSignIn(app->backend, app->passwordChange),
                                    accounts, Core::Ui::signInServices(*app)));
    bool flagWasRaised = false;
    QObject::connect(&flag(), &Core::PasswordChangeFlag::changed,
                     [&](bool v) { flagWasRaised |= v; });
    driver->type(u"signInEmail"_s, u"  Ana@Tienda.mx "_s);
    driver->type(u"signInPassword"_s, u"corta"_s);
    driver->press(u"signInPassword"_s, Qt::Key_Return);
    EXPECT_FALSE(driver->find(u"signInSubmit"_s)->isEnabled());
    EXPECT_FALSE(driver->find(u"signInSignUp"_s)->isEnabled());
    EXPECT_EQ(accounts.pendingEmailToRemember, u"ana@tienda.mx"_s);

    ASSERT_TRUE(waitUntil([&] { return notice() == u"Correo o contraseña incorrectos."_s; }));
    EXPECT_TRUE(flagWasRaised);
    EXPECT_FALSE(flag().value());
    EXPECT_FALSE(accounts.pendingEmailToRemember.has_value());
    EXPECT_TRUE(driver->find(u"signInSubmit"_s)->isEnabled());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].body.contains(R"("email":"Ana@Tienda.mx")"));
}

// A sign-up refused because the address exists reads like a new one (nothing is revealed).
// With nothing listening on the backend's port the user reads that there is no connection,
// not the socket's own words.
TEST_F(AccountsSignInScreen, AnUnreachableBackendReadsAsNoConnection)
{
    server.close(); // the port refuses connections from now on
    show(new Core::Ui::SignInScreen(Core::PasswordSignIn(app->backend, app->passwordChange),
                                    accounts, Core::Ui::signInServices(*app)));
    driver->type(u"signInEmail"_s, u"ana@tienda.mx"_s);
    driver->type(u"signInPassword"_s, u"Mostrador2024"_s);
    driver->click(u"signInSubmit"_s);
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), u"Sin conexión con el servidor. Revisa tu internet."_s);
    EXPECT_TRUE(driver->find(u"signInSubmit"_s)->isEnabled());
}

// The question to remember the address opens as wide as the e-mailed code dialog, so its title
// reads on at most two lines instead of a narrow strip of three.
TEST_F(AccountsSignInScreen, TheRememberQuestionIsAsWideAsTheOtherAccountDialogs)
{
    auto *context = show(new QWidget);
    auto code = Core::Ui::showEmailCodeDialog(emailCodeCalls(), context, u"ana@tienda.mx"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"emailCodeEmail"_s); }));
    auto *codeContent = frame->findChild<QWidget *>(u"emailCode"_s);
    ASSERT_NE(codeContent, nullptr);
    const int codeWidth = codeContent->width();
    driver->click(u"emailCodeCancel"_s);
    ASSERT_TRUE(waitUntil([&] { return frame->dialogs()->count() == 0; }));

    accounts.pendingEmailToRemember = u"ana@tienda.mx"_s;
    auto offer = Core::Ui::offerToRememberEmail(*store, accounts, context);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"rememberLater"_s); }));
    settle();
    auto *content = frame->findChild<QWidget *>(u"rememberEmail"_s);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->width(), codeWidth);
    auto *title = content->findChild<QLabel *>(u"dialogTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_LE(title->height(), 2 * title->fontMetrics().lineSpacing() + 2);
    driver->click(u"rememberLater"_s);
    runTask(std::move(offer));
}

TEST_F(AccountsSignInScreen, SignUpOfAKnownAddressReadsLikeANewOne)
{
    server.enqueue(ScriptedReply::json(
        422, R"({"code":422,"error_code":"user_already_exists","msg":"User already registered"})"));
    show(new Core::Ui::SignInScreen(Core::PasswordSignIn(app->backend, app->passwordChange),
                                    accounts, Core::Ui::signInServices(*app)));
    driver->type(u"signInEmail"_s, u"ana@tienda.mx"_s);
    driver->type(u"signInPassword"_s, u"Mostrador2024"_s);
    driver->click(u"signInSignUp"_s);
    EXPECT_TRUE(waitUntil([&] {
        return notice() ==
               u"Si el correo es nuevo, te enviamos un mensaje para confirmar la cuenta."_s;
    }));
}

// The screen may close while the sign-in waits; the late answer must not touch it.
TEST_F(AccountsSignInScreen, ClosingTheScreenWhileSigningInTouchesNothing)
{
    ScriptedReply slow = ScriptedReply::json(
        400, R"({"error_code":"invalid_credentials","msg":"Invalid login credentials"})");
    slow.delay = std::chrono::milliseconds(150);
    server.enqueue(slow);
    QPointer<Core::Ui::SignInScreen> screen =
        show(new Core::Ui::SignInScreen(Core::PasswordSignIn(app->backend, app->passwordChange),
                                        accounts, Core::Ui::signInServices(*app)));
    driver->type(u"signInEmail"_s, u"ana@tienda.mx"_s);
    driver->type(u"signInPassword"_s, u"Mostrador2024"_s);
    driver->click(u"signInSubmit"_s);
    navigator()->setHome(new QWidget);
    EXPECT_TRUE(waitUntil([&] { return server.answered() == 1; }));
    // The answer has been read and the flow it resumed has ended.
    EXPECT_TRUE(waitUntil([&] { return screen.isNull() && app->backend.requestsInFlight() == 0; }));
    EXPECT_EQ(notice(), QString()); // no notice for a screen that is gone
}

TEST_F(AccountsSignInScreen, SuggestionsOpenUnderTheFocusedField)
{
    runTask(store->setTextList(u"login:correos"_s, {u"ana@tienda.mx"_s, u"luis@tienda.mx"_s}));
    show(new Core::Ui::SignInScreen(Core::PasswordSignIn(app->backend, app->passwordChange),
                                    accounts, Core::Ui::signInServices(*app)));
    driver->find(u"signInEmail"_s)->setFocus();
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"signInSuggestions"_s); }));
    auto *list = driver->find<QListWidget>(u"signInSuggestions"_s);
    EXPECT_EQ(list->count(), 2);
    driver->typeMore(u"signInEmail"_s, u"LU"_s);
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(driver->text(u"signInEmail"_s), u"luis@tienda.mx"_s);
    EXPECT_FALSE(driver->isShown(u"signInSuggestions"_s));
}

} // namespace
