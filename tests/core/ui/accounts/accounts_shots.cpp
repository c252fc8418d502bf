// Pictures of the account screens in both schemes, for a person to look at. Written only when
// VENDALIA_SHOTS_DIR names a folder.
#include "accountsfixture.h"

#include "core/ui/accounts/emailcodedialog.h"
#include "core/ui/accounts/forcedpasswordchangescreen.h"
#include "core/ui/accounts/mybusinessesscreen.h"
#include "core/ui/accounts/rememberemail.h"
#include "core/ui/accounts/signinscreen.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/run/accountscreenservices.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

// Each test shows account screens over a scripted server, drives them to a chosen state and saves
// a grab of the whole frame. The bool parameter picks the colour scheme and also ends the file
// name, so the two runs write side by side into one folder. `folder` is shared by set-up, shots
// and tear-down: when it is empty the test is skipped and the base fixture is never set up. The
// pictures are compared with nothing; the tests only check that each one could be saved.
class AccountsScreenshots : public AccountsUiTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
        // GTEST_SKIP returns from SetUp at once, so neither the scheme override nor the base
        // fixture is touched, and the test body does not run.
        if (folder.isEmpty()) {
            GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
        }
        QDir().mkpath(folder);
        // Set before the base SetUp, so that whatever the fixture builds there already finds the
        // chosen scheme.
        Core::Ui::setColorSchemeOverride(GetParam());
        AccountsUiTest::SetUp();
        frame->resize(1100, 760);
        spin(std::chrono::milliseconds(30));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skip. The base SetUp has not run then, so its
        // TearDown must not run either.
        if (folder.isEmpty())
            return;
        AccountsUiTest::TearDown();
        // The override outlives the fixture object, so it is lifted here; otherwise later tests in
        // the same process would inherit the scheme.
        Core::Ui::setColorSchemeOverride(std::nullopt);
    }
    // Lets events run for 80 ms first, so that pending layout and painting reach the picture. The
    // suffix follows the parameter: "signin" with true is saved as signin-dark.png, with false as
    // signin-light.png.
    void shoot(const QString &name)
    {
        spin(std::chrono::milliseconds(80));
        const QString file =
            folder + u"/"_s + name + (GetParam() ? u"-dark.png"_s : u"-light.png"_s);
        EXPECT_TRUE(frame->grab().save(file));
    }
    QString folder;
};

TEST_P(AccountsScreenshots, AccountScreens)
{
    // Stored before the sign-in screen exists, so that focusing the email field below has two
    // addresses to suggest.
    runTask(store->setTextList(u"login:correos"_s, {u"ana@tienda.mx"_s, u"caja2@tienda.mx"_s}));
    show(new Core::Ui::SignInScreen(Core::PasswordSignIn(app->backend, app->passwordChange),
                                    accounts, Core::Ui::signInServices(*app)));
    shoot(u"signin"_s);
    driver->find(u"signInEmail"_s)->setFocus();
    shoot(u"signin-suggestions"_s);

    auto *context = show(new QWidget);
    auto dialog = Core::Ui::showEmailCodeDialog(emailCodeCalls(), context, u"ana@tienda.mx"_s);
    shoot(u"emailcode"_s);
    // Each reply is queued before the click that sends its request. The first moves the dialog on
    // to the code field; the 400 further down keeps it there with an error line.
    server.enqueue(ScriptedReply::json(200, R"({"ok":true})"));
    driver->click(u"emailCodeSubmit"_s);
    waitUntil([&] { return driver->isShown(u"emailCodeCode"_s); });
    server.enqueue(ScriptedReply::json(400, R"({"error":"Código incorrecto.","restantes":4})"));
    driver->type(u"emailCodeCode"_s, u"123456"_s);
    driver->click(u"emailCodeSubmit"_s);
    waitUntil([&] { return driver->isShown(u"emailCodeError"_s); });
    shoot(u"emailcode-step2"_s);
    driver->click(u"emailCodeCancel"_s);

    show(new Core::Ui::ForcedPasswordChangeScreen(Core::PasswordChange(app->backend, app->clock),
                                                  Core::Ui::passwordChangeServices(*app)));
    // Nine letters, no digit and an empty repetition: the picture shows the form half filled in.
    driver->type(u"newPassword"_s, u"Mostrador"_s);
    shoot(u"passwordchange"_s);

    // A handler answers by path, so the order and number of the screen's requests do not matter,
    // as they would with queued replies.
    server.setHandler([](const RecordedRequest &r) {
        if (r.path.endsWith("/rpc/mis_negocios"))
            return ScriptedReply::json(
                200,
                R"([{"tenant_id":"t1","nombre":"Abarrotes Doña Rosa","rol":"admin","giro_negocio":"abarrotes"},)"
                R"({"tenant_id":"t2","nombre":"Barbería El Güero","rol":"gerente","giro_negocio":"barberia"},)"
                R"({"tenant_id":"t3","nombre":"Papelería Central","rol":"cajero","giro_negocio":"papeleria"}])");
        return ScriptedReply::json(200, r.path.endsWith("es_saas_admin") ? "false" : "[]");
    });
    show(new Core::Ui::MyBusinessesScreen(Core::BusinessDirectory(app->backend, app->store),
                                          Core::Ui::myBusinessesServices(*app, accounts)));
    // Rows count from 0, so row 2 is the last of the three businesses; once it is shown the list
    // is complete.
    waitUntil([&] { return driver->isShown(u"businessRow2"_s); });
    shoot(u"businesses"_s);

    // Replaces the handler above, so the business list now falls through to "[]". The screen is
    // built anew to make it load again.
    server.setHandler([](const RecordedRequest &r) {
        return ScriptedReply::json(200, r.path.endsWith("es_saas_admin") ? "false" : "[]");
    });
    show(new Core::Ui::MyBusinessesScreen(Core::BusinessDirectory(app->backend, app->store),
                                          Core::Ui::myBusinessesServices(*app, accounts)));
    waitUntil([&] { return driver->isShown(u"businessesEmpty"_s); });
    shoot(u"businesses-empty"_s);
}

// The account screens on a large and on a small window: focus moved between fields, error lines,
// the list's failure, the remember question and the empty code field.
TEST_P(AccountsScreenshots, LargeAndSmallWindows)
{
    for (const QSize size : {QSize(1400, 900), QSize(720, 600)}) {
        // Keeps the two passes from overwriting each other: the second gives "-720x600", and so
        // signin-focus-moved-720x600-dark.png.
        const QString at = u"-%1x%2"_s.arg(size.width()).arg(size.height());
        frame->resize(size);
        show(new Core::Ui::SignInScreen(Core::PasswordSignIn(app->backend, app->passwordChange),
                                        accounts, Core::Ui::signInServices(*app)));
        // Focus enters the email field and leaves it before events run again, so the picture shows
        // what stays behind after the move.
        driver->find(u"signInEmail"_s)->setFocus();
        driver->find(u"signInPassword"_s)->setFocus();
        shoot(u"signin-focus-moved"_s + at);

        show(
            new Core::Ui::ForcedPasswordChangeScreen(Core::PasswordChange(app->backend, app->clock),
                                                     Core::Ui::passwordChangeServices(*app)));
        // The two differ only in the last digit, which brings up the mismatch line. That check
        // comes before any request, so no reply is scripted.
        driver->type(u"newPassword"_s, u"Mostrador2024"_s);
        driver->type(u"repeatPassword"_s, u"Mostrador2025"_s);
        driver->click(u"passwordChangeSave"_s);
        shoot(u"passwordchange-error"_s + at);

        server.setHandler([](const RecordedRequest &r) {
            if (r.path.endsWith("/rpc/mis_negocios"))
                return ScriptedReply::json(
                    403,
                    R"({"code":"42501","message":"permission denied for function mis_negocios"})");
            return ScriptedReply::json(200, "false");
        });
        auto *businesses =
            show(new Core::Ui::MyBusinessesScreen(Core::BusinessDirectory(app->backend, app->store),
                                                  Core::Ui::myBusinessesServices(*app, accounts)));
        // Waits on the load state, since the 403 has to travel back before the failure can be
        // drawn.
        waitUntil([&] {
            return businesses->loadState() == Core::Ui::MyBusinessesScreen::LoadState::Failed;
        });
        shoot(u"businesses-failure"_s + at);

        // The offer is passed no address of its own, only `accounts`, so the pending one must be
        // set before the call.
        accounts.pendingEmailToRemember = u"ana@tienda.mx"_s;
        auto offer = Core::Ui::offerToRememberEmail(*store, accounts, businesses);
        waitUntil([&] { return driver->isShown(u"rememberLater"_s); });
        shoot(u"remember-email"_s + at);
        driver->click(u"rememberLater"_s);
        // Runs the answered offer to its end before the next `show` replaces the screen it was
        // opened over.
        runTask(std::move(offer));

        auto *context = show(new QWidget);
        auto dialog = Core::Ui::showEmailCodeDialog(emailCodeCalls(), context, u"ana@tienda.mx"_s);
        server.setHandler(
            [](const RecordedRequest &) { return ScriptedReply::json(200, R"({"ok":true})"); });
        driver->click(u"emailCodeSubmit"_s);
        waitUntil([&] { return driver->isShown(u"emailCodeCode"_s); });
        shoot(u"emailcode-empty"_s + at);
        driver->click(u"emailCodeCancel"_s);
        // The dialog has to be gone before the next size, or it would still lie over the sign-in
        // picture.
        waitUntil([&] { return frame->dialogs()->count() == 0; });
    }
}

// With the empty prefix, names read AccountsScreenshots.AccountScreens/Light for false and /Dark
// for true.
INSTANTIATE_TEST_SUITE_P(, AccountsScreenshots, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
