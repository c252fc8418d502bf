#pragma once

// The lock over a signed-in session against the stand-in, in a shown frame.
#include "core/backend/backend.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/session/pinrecord.h"
#include "core/store/localstore.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/lock/lockscreenhost.h"
#include "core/ui/lock/pinlockscreen.h"

#include "fakeclock.h"
#include "sessionfakes.h"
#include "standinworld.h"
#include "support.h"
#include "testapp.h"
#include "testdatabase.h"
#include "widgetdriver.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::literals;
using Core::PinLockMode;
using TestSupport::runTask;
using TestSupport::waitUntil;

const QString DemoEmail = QString::fromLatin1(TestSupport::kDemoOwnerEmail);
const QString DemoPassword = QString::fromLatin1(TestSupport::kDemoOwnerPassword);
const char *const DemoUserId = "d0000000-0000-4000-8000-000000000001";

class PinLockFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        server = std::make_unique<TestSupport::StandInServer>();
        db = &server->db();
        TestSupport::TestAppOptions options;
        options.apiKey = server->anonKey();
        options.now = QDateTime::currentDateTimeUtc();
        world = std::make_unique<TestSupport::TestApp>(server->url(), std::move(options));
        store = &world->store();
        backend = &world->backend();
        lock = &world->lock();
        app = &world->context();
        runTask(backend->auth().signInWithPassword(DemoEmail, DemoPassword));
        // pinOnBackend() and the device's record key are built from DemoUserId, so it must be the
        // id of the account signed in.
        ASSERT_EQ(backend->auth().currentUser()->id, QString::fromLatin1(DemoUserId));

        Core::Ui::installTheme();
        frame = std::make_unique<Core::Ui::MainFrame>();
        frame->resize(900, 700);
        Core::Ui::installInactivityLock(*app, frame.get());
        auto *page = new QLabel(u"Vender"_s);
        page->setAlignment(Qt::AlignCenter);
        frame->navigator()->setHome(page);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        driver = std::make_unique<TestSupport::WidgetDriver>(frame.get());
        // The host lives under the frame's lock layer, so this pointer is good only until the
        // frame is reset.
        host = frame->lockLayer()->findChild<Core::Ui::LockScreenHost *>();
        lock->setEnabled(true);
    }

    // The screens close; the stand-in goes, so requests still open fail at once; their callers
    // finish before the client and what they use go.
    void TearDown() override
    {
        driver.reset();
        frame.reset();
        // Null when SetUp ended before the server was made.
        if (server)
            server->stop();
        world.reset();
    }

    // Lets the lock's time pass and waits until the lock screen decided its mode.
    std::optional<PinLockMode> lockAndWait()
    {
        // Moving the clock by the full timeout makes the lock due without any real waiting.
        world->clock().advance(lock->timeout());
        EXPECT_TRUE(lock->lockScreenDue());
        // The screen can be there before its mode is known, so both are awaited; nullopt means ten
        // seconds passed without a mode.
        if (!waitUntil([&] { return host->screen() && host->screen()->mode().has_value(); }, 10s))
            return std::nullopt;
        return host->screen()->mode();
    }

    // One attempt through the widgets; yields the error shown afterwards ("" when unlocked).
    QString attempt(const QString &main, const QString &repeat = {})
    {
        Core::Ui::PinLockScreen *screen = host->screen();
        if (!screen)
            return u"<no lock screen>"_s;
        const bool password = screen->mode() == PinLockMode::Password;
        driver->type(password ? u"lockPasswordInput"_s : u"lockPinInput"_s, main);
        // The repeat field is filled only while creating; in the other modes `repeat` is ignored.
        if (screen->mode() == PinLockMode::Creating)
            driver->type(u"lockRepeatInput"_s, repeat);
        driver->click(u"lockSubmit"_s);
        // A right answer can remove the screen while the check is awaited, so the wait ends when
        // the screen is gone or no longer busy, and a missing screen counts as unlocked. With PIN
        // 2468 set on the device, 1111 yields "PIN incorrecto." and 2468 an empty string.
        QPointer<Core::Ui::PinLockScreen> guard(screen);
        EXPECT_TRUE(waitUntil([&] { return !guard || !guard->busy(); }, 10s));
        if (!guard || !host->screen())
            return {};
        return driver->text(u"lockError"_s);
    }

    bool pinOnBackend() const
    {
        // scalar() gives the count as text, hence the comparison with "1".
        return db->scalar("SELECT count(*) FROM privado.pines WHERE usuario_id = '"s + DemoUserId +
                          "'") == "1";
    }
    bool pinOnDevice() const
    {
        return store->contains(Core::pinRecordKey(QString::fromLatin1(DemoUserId)));
    }

    // Sets the signed-in user's PIN by a direct call, past the lock screen, so the device gets no
    // record of it.
    void definePinOnBackend(const QString &pin)
    {
        Core::Json params = {{"p_pin", pin.toStdString()}};
        runTask(backend->rpc(u"definir_pin"_s, params));
    }

    std::unique_ptr<TestSupport::StandInServer> server;
    TestSupport::TestDatabase *db = nullptr;
    std::unique_ptr<TestSupport::TestApp> world;
    Core::LocalStore *store = nullptr;
    Backend::BackendClient *backend = nullptr;
    Core::InactivityLock *lock = nullptr;
    Core::Ui::AppContext *app = nullptr;
    std::unique_ptr<Core::Ui::MainFrame> frame;
    std::unique_ptr<TestSupport::WidgetDriver> driver;
    Core::Ui::LockScreenHost *host = nullptr;
};
