#include "core/session/passwordchangeflag.h"
#include "core/ui/app/rootview.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "support.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using Core::Ui::RootView;
using Home = Core::Ui::RootView::Home;

namespace {

// The root view with recording page builders: each build makes a page named after its kind.
class RootGates : public ::testing::Test
{
protected:
    // The inputs point into the fixture and the callbacks capture `this`, so the view must not
    // outlive the test. Each test keeps it in a local, which is destroyed before the fixture.
    std::unique_ptr<RootView> make(std::optional<QString> booking = std::nullopt)
    {
        Core::Ui::RootInputs inputs;
        inputs.bookingTenantId = booking;
        inputs.hasSession = [this] { return session; };
        inputs.authEvents = &events;
        inputs.passwordChange = &flag;
        inputs.signedInShown = [this] { ++signedInShownCount; };
        Core::Ui::RootPages pages;
        // The builders below capture this lambda by copy, because the view calls them again long
        // after `make` has returned and a reference would dangle.
        auto page = [this](const QString &name) {
            builds << name;
            auto *w = new QLabel(name);
            w->setObjectName(name);
            return w;
        };
        pages.booking = [page](const QString &tenant) { return page(u"booking:"_s + tenant); };
        pages.signIn = [page] { return page(u"signIn"_s); };
        pages.passwordChange = [page] { return page(u"passwordChange"_s); };
        pages.businesses = [page] { return page(u"businesses"_s); };
        auto view = std::make_unique<RootView>(inputs, pages);
        view->resize(800, 600);
        view->show();
        return view;
    }
    QString homeName(const RootView &view) const { return view.navigator()->home()->objectName(); }

    bool session = false;
    Core::PasswordChangeFlag flag;
    Core::Ui::AuthEventNotifier events;
    QStringList builds;
    int signedInShownCount = 0;
};

struct GateCase
{
    const char *name;
    bool session;
    bool flag;
    const char *home;
};

void PrintTo(const GateCase &c, std::ostream *os)
{
    *os << c.name;
}

class RootGateTable : public RootGates, public ::testing::WithParamInterface<GateCase>
{
};

TEST_P(RootGateTable, ChoosesTheHomeAtFirstBuild)
{
    // Session and flag are set before the view is made, since the first home is chosen without
    // waiting for an event.
    session = GetParam().session;
    flag.set(GetParam().flag);
    const auto view = make();
    EXPECT_EQ(homeName(*view), QString::fromUtf8(GetParam().home));
    EXPECT_EQ(builds.size(), 1);
    // The callback depends on the session and not on the page: it is called once for the forced
    // password change too.
    EXPECT_EQ(signedInShownCount, GetParam().session ? 1 : 0);
}

// The flag counts only with a session: set without one, it still gives the sign-in page.
INSTANTIATE_TEST_SUITE_P(
    , RootGateTable,
    ::testing::Values(GateCase{"NoSession", false, false, "signIn"},
                      GateCase{"NoSessionFlagSet", false, true, "signIn"},
                      GateCase{"SessionWithFlag", true, true, "passwordChange"},
                      GateCase{"SessionWithoutFlag", true, false, "businesses"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RootGates, FollowsSignInFlagAndSignOutWithoutRebuildingOnRefresh)
{
    const auto view = make();
    EXPECT_EQ(homeName(*view), u"signIn"_s);
    EXPECT_EQ(view->window()->windowTitle(), u"Vendalia POS"_s);

    session = true;
    emit events.authEvent(); // signed in
    EXPECT_EQ(homeName(*view), u"businesses"_s);
    EXPECT_EQ(signedInShownCount, 1);
    QPointer<QWidget> businesses = view->navigator()->home();

    emit events.authEvent(); // a token refresh: same choice, same page
    emit events.authEvent();
    settle();
    EXPECT_EQ(view->navigator()->home(), businesses.data());
    EXPECT_EQ(builds.count(u"businesses"_s), 1);
    EXPECT_EQ(signedInShownCount, 1);

    flag.set(true); // the gate switches at once, without an event
    EXPECT_EQ(homeName(*view), u"passwordChange"_s);
    emit events.authEvent(); // a new sign-in event keeps the gate closed
    EXPECT_EQ(homeName(*view), u"passwordChange"_s);
    flag.set(false);
    EXPECT_EQ(homeName(*view), u"businesses"_s);

    session = false;
    flag.set(false);
    emit events.authEvent(); // signed out
    EXPECT_EQ(homeName(*view), u"signIn"_s);
    EXPECT_EQ(builds, (QStringList{u"signIn"_s, u"businesses"_s, u"passwordChange"_s,
                                   u"businesses"_s, u"signIn"_s}));
    EXPECT_TRUE(waitUntil([&] { return businesses.isNull(); })); // replaced pages are deleted
}

// A sign-out closes what the user left open: pushed pages (the shell) and the dialogs over them end
// without a choice, so the flows awaiting them finish.
TEST_F(RootGates, SigningOutClosesThePagesAndDialogsOfTheUser)
{
    session = true;
    const auto view = make();
    QPointer<QWidget> shell = new QLabel(u"shell"_s);
    // The three results are kept so that each can be awaited after the sign-out has closed what it
    // belongs to.
    auto shown = view->navigator()->push(shell);
    auto asking = Core::Ui::confirm(shell, u"¿Cerrar el turno?"_s);
    auto overShell = Core::Ui::showDialog(view->frame(), new QLabel(u"Venta registrada"_s));
    // Proves that both dialogs were open, so the zero below means they were closed.
    ASSERT_EQ(view->frame()->dialogs()->count(), 2);

    session = false;
    emit events.authEvent();
    EXPECT_EQ(homeName(*view), u"signIn"_s);
    EXPECT_EQ(view->navigator()->pushedCount(), 0);
    EXPECT_EQ(view->frame()->dialogs()->count(), 0);
    // A question closed this way answers false, like a refusal, while the dialog and the pushed
    // page end with an empty result.
    EXPECT_FALSE(runTask(std::move(asking)));
    EXPECT_FALSE(runTask(std::move(overShell)).has_value());
    EXPECT_FALSE(runTask(std::move(shown)).has_value());
    EXPECT_TRUE(waitUntil([&] { return shell.isNull(); }));
}

TEST_F(RootGates, BookingIdWinsForTheWholeRun)
{
    session = true;
    const auto view = make(u"tenant-7"_s);
    EXPECT_EQ(homeName(*view), u"booking:tenant-7"_s);
    // Each of these changes would move the home of a normal run; here neither builds another page.
    flag.set(true);
    session = false;
    emit events.authEvent();
    EXPECT_EQ(homeName(*view), u"booking:tenant-7"_s);
    EXPECT_EQ(builds, QStringList{u"booking:tenant-7"_s});
    // The signed-in callback stays silent although the run began with a session.
    EXPECT_EQ(signedInShownCount, 0);
}

TEST(PasswordChangeFlag, NotifiesOnlyRealChanges)
{
    Core::PasswordChangeFlag flag;
    QList<bool> heard;
    QObject::connect(&flag, &Core::PasswordChangeFlag::changed, [&](bool v) { heard << v; });
    // The flag starts false, so this call changes nothing. Of the four calls only the second and
    // the last are heard.
    flag.set(false);
    flag.set(true);
    flag.set(true);
    flag.set(false);
    EXPECT_EQ(heard, (QList<bool>{true, false}));
    EXPECT_FALSE(flag.value());
}

} // namespace
