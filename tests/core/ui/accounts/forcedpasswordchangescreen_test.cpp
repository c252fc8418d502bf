// The forced password change: rule rows, checks before sending, and the 20-second limit.
#include "accountsfixture.h"

#include "core/ui/accounts/forcedpasswordchangescreen.h"
#include "core/ui/run/accountscreenservices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

// The tests type into the real screen and read back its rule icons, error line and buttons,
// together with the session, the flag and the requests the server recorded. Those that need a
// session call signInWithAnOldPassword first; it uses up one queued reply and leaves one recorded
// request, so a test queues its own replies after it and counts from there. The others stay signed
// out, because what they check is decided before anything is sent.
class AccountsPasswordChange : public AccountsUiTest
{
protected:
    // Reads the "met" property of the icons numbered 0 to 2, in row order. An icon without that
    // property would read as false.
    std::vector<bool> rulesMet() const
    {
        std::vector<bool> met;
        for (int i = 0; i < 3; ++i)
            met.push_back(driver->find(u"passwordRuleIcon%1"_s.arg(i))->property("met").toBool());
        return met;
    }

    // Ana is signed in with a password that no longer meets the rules: the flag is up.
    void signInWithAnOldPassword()
    {
        server.enqueue(ScriptedReply::json(
            200, R"({"access_token":"a","refresh_token":"r","expires_in":3600,)"
                 R"("token_type":"bearer","user":{"id":"u1","email":"ana@tienda.mx"}})"));
        runTask(backend->auth().signInWithPassword(u"ana@tienda.mx"_s, u"corta"_s));
        // Raised by hand: the scripted sign-in reply says nothing about the password's rules.
        flag().set(true);
    }
};

TEST_F(AccountsPasswordChange, RuleRowsFollowTheTyping)
{
    show(new Core::Ui::ForcedPasswordChangeScreen(Core::PasswordChange(app->backend, app->clock),
                                                  Core::Ui::passwordChangeServices(*app)));
    EXPECT_EQ(rulesMet(), (std::vector<bool>{false, false, false}));
    // Ten digits without a letter leave only the second row unmet; the "x" added next meets it and
    // keeps the other two.
    driver->type(u"newPassword"_s, u"1234567890"_s);
    EXPECT_EQ(rulesMet(), (std::vector<bool>{true, false, true}));
    driver->typeMore(u"newPassword"_s, u"x"_s);
    EXPECT_EQ(rulesMet(), (std::vector<bool>{true, true, true}));
}

// A backend that does not answer in time leaves the user here with the flag still set.
TEST_F(AccountsPasswordChange, ASaveWithoutAnswerInTimeKeepsTheFlag)
{
    signInWithAnOldPassword();
    ScriptedReply slow = ScriptedReply::json(200, R"({"id":"u1","email":"ana@tienda.mx"})");
    slow.delay = std::chrono::milliseconds(300); // answers after the limit has run out
    server.enqueue(slow);
    auto *screen = show(new Core::Ui::ForcedPasswordChangeScreen(
        Core::PasswordChange(app->backend, app->clock), Core::Ui::passwordChangeServices(*app)));
    // Set before the save starts, so that this save already runs under the short limit.
    screen->setSaveLimit(std::chrono::milliseconds(100));
    driver->type(u"newPassword"_s, u"Mostrador2024"_s);
    driver->type(u"repeatPassword"_s, u"Mostrador2024"_s);
    driver->press(u"repeatPassword"_s, Qt::Key_Return);
    // The button is disabled while a save is under way, so a second one cannot be started with it.
    EXPECT_FALSE(driver->find(u"passwordChangeSave"_s)->isEnabled());
    // Sign-in was the first request and the password change is the second. Waiting for it makes
    // the limit run out on a request that was really sent.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
    // The limit is counted on the test world's clock, which is moved by hand by exactly the 100 ms
    // set above.
    world->clock().advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"passwordChangeError"_s); }));
    EXPECT_EQ(driver->text(u"passwordChangeError"_s),
              u"El servidor no respondió. Revisa tu internet e inténtalo de nuevo."_s);
    EXPECT_TRUE(flag().value());
    EXPECT_TRUE(driver->find(u"passwordChangeSave"_s)->isEnabled());
    // The rejected entry is left selected, so typing replaces it.
    EXPECT_EQ(driver->find<QLineEdit>(u"newPassword"_s)->selectedText(), u"Mostrador2024"_s);
}

// "Salir" signs out on this device while the new password is still to be chosen.
TEST_F(AccountsPasswordChange, SalirSignsOutOnThisDevice)
{
    signInWithAnOldPassword();
    // Queued after the sign-in has taken its own reply; otherwise the sign-in would receive this
    // empty 204.
    server.enqueue(ScriptedReply::json(204, ""));
    show(new Core::Ui::ForcedPasswordChangeScreen(Core::PasswordChange(app->backend, app->clock),
                                                  Core::Ui::passwordChangeServices(*app)));
    driver->click(u"passwordChangeSignOut"_s);
    ASSERT_TRUE(waitUntil([&] { return !backend->auth().session().has_value(); }));
    EXPECT_EQ(requestsTo("/auth/v1/logout"), 1);
}

TEST_F(AccountsPasswordChange, MismatchSelectsTheRepetitionAndSendsNothing)
{
    show(new Core::Ui::ForcedPasswordChangeScreen(Core::PasswordChange(app->backend, app->clock),
                                                  Core::Ui::passwordChangeServices(*app)));
    // 15 characters against 13: the two differ only in the outer blanks, so trimming either field
    // would make them match and hide the error.
    driver->type(u"newPassword"_s, u" Mostrador2024 "_s);
    driver->type(u"repeatPassword"_s, u"Mostrador2024"_s); // blanks count
    driver->click(u"passwordChangeSave"_s);
    EXPECT_EQ(driver->text(u"passwordChangeError"_s), u"Las contraseñas no coinciden."_s);
    EXPECT_EQ(driver->find<QLineEdit>(u"repeatPassword"_s)->selectedText(), u"Mostrador2024"_s);
    driver->typeMore(u"repeatPassword"_s, u"x"_s);
    EXPECT_FALSE(driver->isShown(u"passwordChangeError"_s)); // typing clears it
    // No sign-in came before, so an empty list proves that the comparison was made without asking
    // the server.
    EXPECT_TRUE(server.requests().empty());
}

// The centred column keeps still while an error line comes and goes, and the fields keep their
// height.
TEST_F(AccountsPasswordChange, AnErrorLineMovesNothing)
{
    auto *screen = show(new Core::Ui::ForcedPasswordChangeScreen(
        Core::PasswordChange(app->backend, app->clock), Core::Ui::passwordChangeServices(*app)));
    // The box around the line edit is measured, so a change in its height is noticed too.
    QWidget *field = driver->find(u"newPassword"_s)->parentWidget();
    QWidget *save = driver->find(u"passwordChangeSave"_s);
    // Position relative to the screen together with size, so one comparison catches both a shift
    // and a resize.
    const auto place = [&](QWidget *w) { return QRect(w->mapTo(screen, QPoint(0, 0)), w->size()); };
    const QRect fieldBefore = place(field), saveBefore = place(save);
    driver->type(u"newPassword"_s, u"Mostrador2024"_s);
    driver->type(u"repeatPassword"_s, u"Mostrador2025"_s);
    driver->click(u"passwordChangeSave"_s);
    ASSERT_TRUE(driver->isShown(u"passwordChangeError"_s));
    // Lets the layout finish first; measured too early, the old geometry would pass even if the
    // line were about to push things away.
    settle();
    EXPECT_EQ(place(field), fieldBefore);
    EXPECT_EQ(place(save), saveBefore);
    // Typing hides the line again, and its going must move as little as its coming.
    driver->typeMore(u"repeatPassword"_s, u"x"_s);
    ASSERT_FALSE(driver->isShown(u"passwordChangeError"_s));
    settle();
    EXPECT_EQ(place(field), fieldBefore);
    EXPECT_EQ(place(save), saveBefore);
}

} // namespace
