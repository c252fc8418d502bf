// Sign-up, sign-in, the e-mailed code and the forced password change, through the program's own
// screens, the client, the stand-in and PostgreSQL.
#include "e2efixture.h"

#include "core/ui/accounts/rememberemail.h"

#include <QLineEdit>
#include <QListWidget>

using namespace E2E;
using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

class AccountsSignIn : public AccountsApp
{
};

TEST_F(AccountsSignIn, SignUpWithARuleBreakingPasswordSendsNothing)
{
    ASSERT_TRUE(waitForWidget(u"signInEmail"_s));
    driver->type(u"signInEmail"_s, u"nueva@vendalia.local"_s);
    driver->type(u"signInPassword"_s, u"solo-letras"_s);
    driver->click(u"signInSignUp"_s);
    EXPECT_TRUE(waitForNotice(u"La contraseña debe tener al menos un número."_s));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM auth.users WHERE email = 'nueva@vendalia.local'"),
              "0");
    EXPECT_EQ(home(), Home::SignIn);
}

// The stand-in confirms new accounts at once, so a sign-up ends signed in on an empty businesses
// list.
TEST_F(AccountsSignIn, SignUpCreatesTheAccountAndShowsTheEmptyBusinesses)
{
    ASSERT_TRUE(waitForWidget(u"signInEmail"_s));
    driver->type(u"signInEmail"_s, u"  nueva@vendalia.local "_s);
    driver->type(u"signInPassword"_s, u"Tienda2024abc"_s);
    driver->click(u"signInSignUp"_s);
    ASSERT_TRUE(waitForHome(Home::Businesses));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM auth.users WHERE email = 'nueva@vendalia.local'"),
              "1");
    ASSERT_TRUE(waitForWidget(u"businessesEmpty"_s));
    EXPECT_EQ(driver->text(u"businessesEmpty"_s), u"Aún no tienes negocios. Crea el primero."_s);
    EXPECT_TRUE(driver->isShown(u"newBusinessButton"_s));
    EXPECT_FALSE(driver->isShown(u"usersButton"_s));
}

TEST_F(AccountsSignIn, WrongPasswordShowsTheSentenceAndLeavesNothingPending)
{
    signIn(kDemoEmail, u"Equivocada123"_s);
    EXPECT_TRUE(waitForNotice(u"Correo o contraseña incorrectos."_s));
    EXPECT_EQ(home(), Home::SignIn);
    EXPECT_FALSE(run->context().passwordChange.value());
    EXPECT_FALSE(run->accounts().pendingEmailToRemember.has_value());
    EXPECT_TRUE(driver->find(u"signInSubmit"_s)->isEnabled());
}

// A sign-in with a valid password reaches the businesses and offers to remember the address, in
// lower case and without blanks; "Salir" then closes everything, drops the kept copies and keeps
// the remembered address, which the e-mail field suggests from then on.
TEST_F(AccountsSignIn, SignInRemembersTheAddressAndSignOutClearsTheKeptCopies)
{
    signIn(u"  Demo@Vendalia.local "_s, kDemoPassword);
    ASSERT_TRUE(waitForHome(Home::Businesses));
    EXPECT_FALSE(run->context().passwordChange.value());
    EXPECT_TRUE(run->context().inactivityLock.enabled());
    answerRememberOffer(u"rememberYes"_s);
    ASSERT_TRUE(
        waitUntil([&] { return run->store().getTextList(u"login:correos"_s).has_value(); }));
    EXPECT_EQ(*run->store().getTextList(u"login:correos"_s), QStringList{kDemoEmail});
    ASSERT_TRUE(waitForWidget(u"businessRow0"_s));
    TestSupport::runTask(run->store().setTextList(u"outbox:pendientes"_s, {u"{}"_s}));
    ASSERT_TRUE(waitUntil([&] {
        const QStringList keys = run->store().keys();
        return std::any_of(keys.begin(), keys.end(),
                           [](const QString &k) { return k.startsWith(u"cache:"); });
    }));

    driver->click(u"signOutButton"_s);
    ASSERT_TRUE(waitForHome(Home::SignIn));
    EXPECT_FALSE(run->context().inactivityLock.enabled());
    EXPECT_TRUE(waitUntil([&] {
        const QStringList keys = run->store().keys();
        return std::none_of(keys.begin(), keys.end(),
                            [](const QString &k) { return k.startsWith(u"cache:"); });
    }));
    EXPECT_TRUE(run->store().contains(u"outbox:pendientes"_s));
    EXPECT_TRUE(run->store().contains(u"login:correos"_s));

    // The new sign-in screen suggests the remembered address under the focused, empty field.
    ASSERT_TRUE(waitForWidget(u"signInEmail"_s));
    auto *email = driver->find<QLineEdit>(u"signInEmail"_s);
    email->setFocus();
    ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"signInSuggestions"_s) != nullptr; }));
    auto *list = driver->find<QListWidget>(u"signInSuggestions"_s);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), kDemoEmail);

    // The same address signing in again is not offered a second time.
    signIn(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(waitForHome(Home::Businesses));
    settleRequests();
    EXPECT_FALSE(driver->isShown(u"rememberEmail"_s));
}

// A correct password that predates the rules signs in to the forced change; the change is required
// again after a restart of the program, and no longer once a new password is saved.
TEST_F(AccountsSignIn, ForcedChangeChecksRulesAndAnswersAndThenSaves)
{
    const QString email = addLegacyUser();
    signIn(email, u"corta123"_s);
    ASSERT_TRUE(waitForHome(Home::PasswordChange));

    restart();
    ASSERT_TRUE(waitForHome(Home::PasswordChange))
        << "the required change was skipped by a restart";

    // Rules and the repetition are checked before anything is sent.
    ASSERT_TRUE(waitForWidget(u"newPassword"_s));
    driver->type(u"newPassword"_s, u"nueve1234"_s);
    driver->type(u"repeatPassword"_s, u"nueve1234"_s);
    driver->click(u"passwordChangeSave"_s);
    EXPECT_EQ(driver->text(u"passwordChangeError"_s),
              u"La contraseña debe tener al menos 10 caracteres."_s);
    driver->type(u"newPassword"_s, u"Mostrador2024"_s);
    driver->type(u"repeatPassword"_s, u"Mostrador2025"_s);
    driver->click(u"passwordChangeSave"_s);
    EXPECT_EQ(driver->text(u"passwordChangeError"_s), u"Las contraseñas no coinciden."_s);
    EXPECT_EQ(driver->find<QLineEdit>(u"repeatPassword"_s)->selectedText(), u"Mostrador2025"_s);

    // The backend finding the password weak keeps the user here with the flag set.
    StandIn::Fault weak;
    weak.status = 422;
    weak.body =
        R"({"code":422,"error_code":"weak_password","msg":"Password is known to be weak and easy to guess, please choose a different one.","weak_password":{"reasons":["pwned"]}})";
    gateway->injectFault(u"/auth/v1/user"_s, weak);
    driver->type(u"repeatPassword"_s, u"Mostrador2024"_s);
    driver->click(u"passwordChangeSave"_s);
    ASSERT_TRUE(waitForWidget(u"passwordChangeError"_s));
    EXPECT_EQ(driver->text(u"passwordChangeError"_s),
              u"Esa contraseña es muy fácil de adivinar. Elige otra."_s);
    EXPECT_TRUE(run->context().passwordChange.value());
    gateway->clearFaults();

    driver->click(u"passwordChangeSave"_s);
    ASSERT_TRUE(waitForHome(Home::Businesses));
    EXPECT_TRUE(waitForNotice(u"Contraseña actualizada."_s));
    EXPECT_FALSE(run->context().passwordChange.value());
    const QString userId = run->backend().auth().currentUser()->id;
    EXPECT_TRUE(waitUntil(
        [&] { return !run->store().contains(Core::Ui::pendingPasswordChangeKey(userId)); }));

    restart();
    EXPECT_TRUE(waitForHome(Home::Businesses));
}

// The e-mailed code: a refused code shows the function's words, a good one typed with dashes signs
// in to the forced change, where the old password is refused as unchanged.
TEST_F(AccountsSignIn, EmailedCodeSignsInToTheForcedChange)
{
    ASSERT_TRUE(waitForWidget(u"signInEmail"_s));
    driver->type(u"signInEmail"_s, u"  demo@vendalia.local "_s);
    driver->click(u"signInForgot"_s);
    ASSERT_TRUE(waitForWidget(u"emailCodeEmail"_s));
    EXPECT_EQ(driver->text(u"emailCodeEmail"_s), kDemoEmail);
    driver->click(u"emailCodeSubmit"_s);
    ASSERT_TRUE(waitForWidget(u"emailCodeCode"_s));
    EXPECT_EQ(driver->text(u"emailCodeSubmit"_s), u"Entrar"_s);
    const QString code = mailedCode(kDemoEmail);
    ASSERT_EQ(code.size(), 6) << "no code in the stand-in's mail folder";

    const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
    driver->type(u"emailCodeCode"_s, wrong);
    driver->press(u"emailCodeCode"_s, Qt::Key_Return);
    ASSERT_TRUE(waitForWidget(u"emailCodeError"_s));
    EXPECT_EQ(driver->text(u"emailCodeError"_s), u"Código incorrecto. (te quedan 4 intentos)"_s);
    EXPECT_FALSE(run->context().passwordChange.value());
    EXPECT_EQ(home(), Home::SignIn);

    driver->type(u"emailCodeCode"_s, code.left(3) + u" - "_s + code.mid(3));
    driver->click(u"emailCodeSubmit"_s);
    ASSERT_TRUE(waitForHome(Home::PasswordChange));
    EXPECT_TRUE(waitUntil([&] { return frame()->dialogs()->count() == 0; }));

    ASSERT_TRUE(waitForWidget(u"newPassword"_s));
    driver->type(u"newPassword"_s, kDemoPassword);
    driver->type(u"repeatPassword"_s, kDemoPassword);
    driver->click(u"passwordChangeSave"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"passwordChangeError"_s); }));
    EXPECT_EQ(driver->text(u"passwordChangeError"_s),
              u"La contraseña nueva debe ser distinta de la anterior."_s);

    driver->type(u"newPassword"_s, u"Caja2024nueva"_s);
    driver->type(u"repeatPassword"_s, u"Caja2024nueva"_s);
    driver->click(u"passwordChangeSave"_s);
    EXPECT_TRUE(waitForHome(Home::Businesses));
}

TEST_F(AccountsSignIn, ASecondCodeWithinAMinuteIsRefusedWithTheWait)
{
    ASSERT_TRUE(waitForWidget(u"signInEmail"_s));
    driver->type(u"signInEmail"_s, kDemoEmail);
    for (int attempt = 0; attempt < 2; ++attempt) {
        driver->click(u"signInForgot"_s);
        ASSERT_TRUE(waitForWidget(u"emailCodeSubmit"_s));
        driver->click(u"emailCodeSubmit"_s);
        if (attempt == 0) {
            ASSERT_TRUE(waitForWidget(u"emailCodeCode"_s));
            driver->click(u"emailCodeCancel"_s);
            ASSERT_TRUE(waitUntil([&] { return frame()->dialogs()->count() == 0; }));
        }
    }
    ASSERT_TRUE(waitForWidget(u"emailCodeError"_s));
    EXPECT_TRUE(QRegularExpression(u"^Espera \\d+ segundos para pedir otro código\\.$"_s)
                    .match(driver->text(u"emailCodeError"_s))
                    .hasMatch())
        << driver->text(u"emailCodeError"_s).toStdString();
    EXPECT_TRUE(driver->isShown(u"emailCodeEmail"_s)); // still on the first step
}

} // namespace
