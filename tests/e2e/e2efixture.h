#pragma once

#include "core/backend/backend.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/app/rootview.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/run/apprun.h"

#include "standinworld.h"
#include "support.h"
#include "testdatabase.h"
#include "widgetdriver.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace E2E {

using namespace std::chrono_literals;
using Home = Core::Ui::RootView::Home;

inline const QString kDemoEmail = QString::fromLatin1(TestSupport::kDemoOwnerEmail);
inline const QString kDemoPassword = QString::fromLatin1(TestSupport::kDemoOwnerPassword);
using TestSupport::kDemoTenant;

// The whole program as the runner starts it (AppRun in a shown host window), against the stand-in
// on its own database. restart() starts the program again on the same device data.
class AccountsApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        server = std::make_unique<TestSupport::StandInServer>();
        db = &server->db();
        gateway = &server->gateway();
        start();
    }

    // In a safe order: the screens close; the stand-in goes, so requests still open fail at once;
    // their callers finish; only then the program's objects go.
    void TearDown() override
    {
        driver.reset();
        if (run)
            delete run->rootView();
        if (server)
            server->stop();
        // What the last answers and the store's worker queued runs, and what that starts in turn.
        settleRequests();
        run.reset();
        host.reset();
        TestSupport::settle();
    }

    // Delivers what the program queued and waits for each request it sent meanwhile to be answered
    // and its caller resumed, in turn until nothing is left.
    void settleRequests()
    {
        TestSupport::settleWhile(
            [&] { return run && run->started() && run->backend().requestsInFlight() > 0; });
    }

    void start(Core::Ui::LaunchOptions launch = {})
    {
        host = std::make_unique<QWidget>();
        host->resize(1000, 720);
        Core::Ui::AppRun::Options options;
        options.storePath = dir.filePath(QStringLiteral("store.json"));
        options.settings = server->settings();
        options.launch = launch;
        options.bookingPage = bookingPage;
        options.wireContext = wireContext;
        run = std::make_unique<Core::Ui::AppRun>(options);
        TestSupport::runTask(run->start(host.get()));
        ASSERT_NE(run->rootView(), nullptr);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->activateWindow();
        driver = std::make_unique<TestSupport::WidgetDriver>(host.get());
    }

    void restart(Core::Ui::LaunchOptions launch = {})
    {
        TestSupport::runTask(run->store().flush());
        driver.reset();
        run.reset();
        host.reset();
        TestSupport::settle();
        start(launch);
    }

    Home home() const { return run->rootView()->home(); }
    bool waitForHome(Home wanted)
    {
        return TestSupport::waitUntil([&] { return home() == wanted; }, 10s);
    }
    Core::Ui::MainFrame *frame() const { return run->rootView()->frame(); }
    Core::Ui::Navigator *navigator() const { return run->rootView()->navigator(); }
    QString notice() const
    {
        // Gives an empty string when the bar is hidden, so an old text left in it does not satisfy
        // a wait.
        return frame()->notices()->isShowing() ? frame()->notices()->text() : QString();
    }
    bool waitForNotice(const QString &text)
    {
        return TestSupport::waitUntil([&] { return notice() == text; }, 10s);
    }
    bool waitForWidget(const QString &name)
    {
        // Waits for the widget to be found by name; tests that care about visibility ask isShown
        // instead.
        return TestSupport::waitUntil([&] { return driver->tryFind(name) != nullptr; }, 10s);
    }

    // Returns right after the click, without waiting for the answer, so the caller must wait for a
    // screen or a notice. The texts are typed as given, blanks and capitals included.
    void signIn(const QString &email, const QString &password)
    {
        ASSERT_TRUE(waitForWidget(QStringLiteral("signInEmail")));
        driver->type(QStringLiteral("signInEmail"), email);
        driver->type(QStringLiteral("signInPassword"), password);
        driver->click(QStringLiteral("signInSubmit"));
    }

    // Answers the offer to remember the address when it comes.
    void answerRememberOffer(const QString &button)
    {
        ASSERT_TRUE(waitForWidget(button));
        driver->click(button);
    }

    // A user whose password predates the rules (8 characters).
    QString addLegacyUser()
    {
        // The row goes straight into the table because a sign-up would refuse "corta123": it has 8
        // characters and the rule asks for 10. Cost 4 is the lowest bcrypt accepts and keeps
        // hashing quick. The id is fixed, so call this once per database.
        db->exec(
            "INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at) VALUES "
            "('e0000000-0000-4000-8000-000000000001', 'vieja@vendalia.local', "
            "crypt('corta123', gen_salt('bf', 4)), now())");
        return QStringLiteral("vieja@vendalia.local");
    }

    // The six-digit code of the last mail to `email`.
    QString mailedCode(const QString &email) const
    {
        // The word boundaries demand a run of exactly six digits: "123456" matches, "1234567" does
        // not. The first match in the body is used, and without one the result is empty, which the
        // caller should check.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\b(\\d{6})\\b"))
                                              .match(gateway->lastMailBody(email));
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // Runs at start as the program's entry wires the modules (none when empty).
    std::function<void(Core::Ui::AppContext &)> wireContext;
    QTemporaryDir dir;
    std::unique_ptr<TestSupport::StandInServer> server;
    TestSupport::TestDatabase *db = nullptr;
    StandIn::Gateway *gateway = nullptr; // while the server runs
    std::unique_ptr<QWidget> host;
    // The public booking page the program builds for a `reservar` launch (none when not set).
    std::function<QWidget *(Core::Ui::AppContext &, const QString &)> bookingPage;
    std::unique_ptr<Core::Ui::AppRun> run;
    std::unique_ptr<TestSupport::WidgetDriver> driver;
};

} // namespace E2E
