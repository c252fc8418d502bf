// A switch between light and dark while the program runs repaints the account screens: their
// colours come from the application style sheet and from icons that read the scheme when they are
// painted, not from colours baked into one widget when it was made.
#include "accountsfixture.h"

#include "core/ui/accounts/forcedpasswordchangescreen.h"
#include "core/ui/accounts/mybusinessesscreen.h"
#include "core/ui/accounts/signinscreen.h"
#include "core/ui/run/accountscreenservices.h"

#include <QImage>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

struct SchemeCase
{
    // Becomes the last part of the test's name, so it has to be unique among the cases and use
    // only letters, digits and underscores.
    const char *name;
    std::function<QWidget *(Core::Ui::AppContext &, Core::Ui::AccountsContext &)> screen;
    const char *part; // the objectName of the painted part that must follow the scheme
};

// GoogleTest finds this overload by argument type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const SchemeCase &c, std::ostream *os)
{
    *os << c.name;
}

class AccountsSchemeSwitch : public AccountsUiTest, public ::testing::WithParamInterface<SchemeCase>
{
protected:
    void TearDown() override
    {
        // The override outlives the fixture, so it is cleared here or later tests in the same
        // process would inherit the last scheme set.
        Core::Ui::setColorSchemeOverride(std::nullopt);
        AccountsUiTest::TearDown();
    }
};

TEST_P(AccountsSchemeSwitch, APartPaintedInTheSchemesColoursChangesWithTheScheme)
{
    // Light is forced before the screen is built, so the first picture does not depend on the
    // system's scheme.
    Core::Ui::setColorSchemeOverride(false);
    // One business is enough for a row with its icon and subtitle, which two of the cases look
    // for. The other screens simply do not ask for it.
    server.setHandler([](const RecordedRequest &r) {
        if (r.path.endsWith("/rpc/mis_negocios"))
            return ScriptedReply::json(
                200,
                R"([{"tenant_id":"t1","nombre":"Abarrotes Rosa","rol":"admin","giro_negocio":"abarrotes"}])");
        return ScriptedReply::json(200, r.path.endsWith("es_saas_admin") ? "false" : "[]");
    });
    show(GetParam().screen(*app, accounts));
    const QString part = QString::fromUtf8(GetParam().part);
    // A business row exists only after the list has been answered, so the part has to be waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(part); }));
    const QImage light = ink(driver->find(part));

    Core::Ui::setColorSchemeOverride(true);
    // Looked up again after the switch, so the check also holds if the widget was replaced. There
    // is no wait in between: the new colours must be in place as soon as the override returns.
    const QImage dark = ink(driver->find(part));
    EXPECT_NE(dark, light);

    // Going back must give the same pixels as at the start, which a switch that works in one
    // direction only would not.
    Core::Ui::setColorSchemeOverride(false);
    EXPECT_EQ(ink(driver->find(part)), light);
}

INSTANTIATE_TEST_SUITE_P(
    , AccountsSchemeSwitch,
    ::testing::Values(SchemeCase{"SignInSubtitle",
                                 [](auto &app, auto &accounts) -> QWidget * {
                                     return new Core::Ui::SignInScreen(
                                         Core::PasswordSignIn(app.backend, app.passwordChange),
                                         accounts, Core::Ui::signInServices(app));
                                 },
                                 "signInSubtitle"},
                      SchemeCase{"PasswordChangeIcon",
                                 [](auto &app, auto &) -> QWidget * {
                                     return new Core::Ui::ForcedPasswordChangeScreen(
                                         Core::PasswordChange(app.backend, app.clock),
                                         Core::Ui::passwordChangeServices(app));
                                 },
                                 "passwordChangeIcon"},
                      SchemeCase{"BusinessRowIcon",
                                 [](auto &app, auto &accounts) -> QWidget * {
                                     return new Core::Ui::MyBusinessesScreen(
                                         Core::BusinessDirectory(app.backend, app.store),
                                         Core::Ui::myBusinessesServices(app, accounts));
                                 },
                                 "businessIcon"},
                      SchemeCase{"BusinessRowSubtitle",
                                 [](auto &app, auto &accounts) -> QWidget * {
                                     return new Core::Ui::MyBusinessesScreen(
                                         Core::BusinessDirectory(app.backend, app.store),
                                         Core::Ui::myBusinessesServices(app, accounts));
                                 },
                                 "businessSubtitle"}),
    [](const ::testing::TestParamInfo<SchemeCase> &info) { return std::string(info.param.name); });

} // namespace
