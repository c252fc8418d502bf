// The register PIN lock end to end: the lock screen in the window, the backend client, the local
// stand-in and PostgreSQL. Each test has its own database and starts signed in as the demo user.
#include "core/backend/backend.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/session/pinrecord.h"
#include "core/store/localstore.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/dialogs/dialoglayer.h"
#include "core/ui/lock/lockscreenhost.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/lock/pinlockscreen.h"
#include "core/ui/kit/theme/theme.h"

#include "sessionfakes.h"
#include "fakeclock.h"
#include "support.h"
#include "testdatabase.h"
#include "widgetdriver.h"

#include "gateway/gateway.h"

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

namespace {

const QString DemoEmail = u"demo@vendalia.local"_s;
const QString DemoPassword = u"Demo12345678"_s;
const char *const DemoUserId = "d0000000-0000-4000-8000-000000000001";

class PinLockFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        db = std::make_unique<TestSupport::TestDatabase>();
        gateway = std::make_unique<StandIn::Gateway>(
            StandIn::GatewayOptions{QString::fromStdString(db->conninfo()), data.path()});
        ASSERT_NE(gateway->listen(), 0);
        store = std::make_unique<Core::LocalStore>(data.filePath(u"store.json"_s));
        runTask(store->load());
        Backend::BackendOptions options;
        options.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{QUrl(gateway->baseUrl()), gateway->anonKey()}, *store, clock, nullptr,
            options);
        runTask(backend->auth().signInWithPassword(DemoEmail, DemoPassword));
        ASSERT_EQ(backend->auth().currentUser()->id, QString::fromLatin1(DemoUserId));

        auto timer = std::make_unique<SessionTests::ManualIdleTimer>(clock);
        idle = timer.get();
        lock = std::make_unique<Core::InactivityLock>(clock, std::move(timer));
        app = std::make_unique<Core::Ui::AppContext>(
            Core::Ui::AppContext{clock, *store, *backend, passwordChange, *lock, false, {}, {}});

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
        host = frame->lockLayer()->findChild<Core::Ui::LockScreenHost *>();
        lock->setEnabled(true);
    }

    // The screens close; the stand-in goes, so requests still open fail at once; their callers finish
    // before the client and what they use go.
    void TearDown() override
    {
        driver.reset();
        frame.reset();
        gateway.reset();
        if (backend && backend->requestsInFlight() > 0) {
            EXPECT_TRUE(waitUntil([&] { return backend->requestsInFlight() == 0; }, 10s));
        }
        TestSupport::spin(20ms);
    }

    // Lets the lock's time pass and waits until the lock screen decided its mode.
    std::optional<PinLockMode> lockAndWait()
    {
        idle->advance(lock->timeout());
        EXPECT_TRUE(lock->lockScreenDue());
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
        if (screen->mode() == PinLockMode::Creating)
            driver->type(u"lockRepeatInput"_s, repeat);
        driver->click(u"lockSubmit"_s);
        QPointer<Core::Ui::PinLockScreen> guard(screen);
        EXPECT_TRUE(waitUntil([&] { return !guard || !guard->busy(); }, 10s));
        if (!guard || !host->screen())
            return {};
        return driver->text(u"lockError"_s);
    }

    bool pinOnBackend() const
    {
        return db->scalar("SELECT count(*) FROM privado.pines WHERE usuario_id = '"s + DemoUserId + "'") == "1";
    }
    bool pinOnDevice() const { return store->contains(Core::pinRecordKey(QString::fromLatin1(DemoUserId))); }

    void definePinOnBackend(const QString &pin)
    {
        Core::Json params = {{"p_pin", pin.toStdString()}};
        runTask(backend->rpc(u"definir_pin"_s, params));
    }

    QTemporaryDir data;
    std::unique_ptr<TestSupport::TestDatabase> db;
    std::unique_ptr<StandIn::Gateway> gateway;
    std::unique_ptr<Core::LocalStore> store;
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Backend::BackendClient> backend;
    SessionTests::ManualIdleTimer *idle = nullptr;
    std::unique_ptr<Core::InactivityLock> lock;
    Core::PasswordChangeFlag passwordChange;
    std::unique_ptr<Core::Ui::AppContext> app;
    std::unique_ptr<Core::Ui::MainFrame> frame;
    std::unique_ptr<TestSupport::WidgetDriver> driver;
    Core::Ui::LockScreenHost *host = nullptr;
};

struct CreateCase
{
    const char *name;
    QString pin;
    QString repeat;
    QString error;
};

// A user without a PIN creates one; it is kept by the backend and on the device, and the next lock
// checks it on the device.
TEST_F(PinLockFlow, CreatesThePinThenUnlocksWithItOnTheDevice)
{
    ASSERT_EQ(lockAndWait(), PinLockMode::Creating);
    EXPECT_EQ(driver->text(u"lockTitle"_s), u"Crea tu PIN de caja"_s);
    EXPECT_EQ(driver->text(u"lockEmail"_s), DemoEmail);
    EXPECT_EQ(driver->text(u"lockSubmit"_s), u"Guardar PIN"_s);

    const QList<CreateCase> refused = {
        {"three digits", u"123"_s, u"123"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"seven digits", u"1234567"_s, u"1234567"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"a letter", u"12a4"_s, u"12a4"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"different repeat", u"1234"_s, u"4321"_s, u"Los PIN no coinciden."_s},
    };
    for (const CreateCase &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(attempt(c.pin, c.repeat), c.error);
        EXPECT_EQ(host->screen()->mode(), PinLockMode::Creating);
        EXPECT_EQ(driver->text(u"lockPinInput"_s), QString()) << "the main field is emptied";
    }
    EXPECT_FALSE(pinOnBackend());

    EXPECT_EQ(attempt(u" 2468 "_s, u"2468"_s), QString()) << "blanks around the PIN are dropped";
    EXPECT_FALSE(lock->locked());
    EXPECT_FALSE(frame->lockLayer()->isVisible());
    EXPECT_TRUE(pinOnBackend());
    EXPECT_TRUE(pinOnDevice());
    const QString record = store->getText(Core::pinRecordKey(QString::fromLatin1(DemoUserId))).value_or(QString());
    EXPECT_FALSE(record.contains(u"2468"_s)) << "only the salted hash is kept";
    runTask(store->flush());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_FALSE(QFileInfo(store->filePath()).permissions() & others) << "the record's file is the owner's only";

    ASSERT_EQ(lockAndWait(), PinLockMode::Pin);
    EXPECT_EQ(driver->text(u"lockTitle"_s), u"Caja bloqueada"_s);
    EXPECT_EQ(attempt(u"1111"_s), u"PIN incorrecto."_s);
    EXPECT_EQ(attempt(u"2468"_s), QString());
    EXPECT_FALSE(lock->locked());
}

// Without the device's record the backend checks the PIN and counts the failures; a right PIN there
// writes the device's record, and five wrong ones end in the password.
TEST_F(PinLockFlow, TheBackendCountsWrongPinsThenThePasswordUnlocks)
{
    definePinOnBackend(u"1357"_s);
    ASSERT_EQ(lockAndWait(), PinLockMode::Pin);
    EXPECT_EQ(attempt(u"1357"_s), QString());
    EXPECT_TRUE(pinOnDevice()) << "a PIN the backend accepted is checked on the device next time";

    runTask(store->remove(Core::pinRecordKey(QString::fromLatin1(DemoUserId))));
    ASSERT_EQ(lockAndWait(), PinLockMode::Pin);
    for (const char *left : {"4", "3", "2", "1"}) {
        SCOPED_TRACE(left);
        EXPECT_EQ(attempt(u"0000"_s), u"PIN incorrecto. Te quedan %1 intentos."_s.arg(QLatin1String(left)));
        EXPECT_EQ(host->screen()->mode(), PinLockMode::Pin);
    }
    EXPECT_EQ(attempt(u"0000"_s), u"Demasiados intentos. Escribe tu contraseña."_s);
    EXPECT_EQ(host->screen()->mode(), PinLockMode::Password);
    EXPECT_EQ(driver->text(u"lockTitle"_s), u"Caja bloqueada"_s);
    EXPECT_EQ(driver->text(u"lockInstruction"_s), u"Escribe tu contraseña para seguir."_s);
    EXPECT_FALSE(driver->isShown(u"lockUsePassword"_s));
    EXPECT_FALSE(pinOnBackend());

    EXPECT_EQ(attempt(u"no-es-esta"_s), u"Correo o contraseña incorrectos."_s);
    EXPECT_TRUE(lock->locked());
    EXPECT_EQ(attempt(DemoPassword), QString());
    EXPECT_FALSE(lock->locked());
    EXPECT_TRUE(backend->auth().session().has_value());
}

// "Usar mi contraseña" while creating unlocks without creating a PIN; the next lock asks again.
TEST_F(PinLockFlow, PasswordInsteadOfCreatingLeavesNoPin)
{
    ASSERT_EQ(lockAndWait(), PinLockMode::Creating);
    ASSERT_TRUE(driver->click(u"lockUsePassword"_s));
    EXPECT_EQ(host->screen()->mode(), PinLockMode::Password);
    EXPECT_FALSE(driver->isShown(u"lockRepeatInput"_s));
    EXPECT_EQ(driver->text(u"lockSubmit"_s), u"Desbloquear"_s);
    EXPECT_EQ(attempt(DemoPassword), QString());
    EXPECT_FALSE(lock->locked());
    EXPECT_FALSE(pinOnBackend());
    EXPECT_FALSE(pinOnDevice());

    EXPECT_EQ(lockAndWait(), PinLockMode::Creating);
}

// "Cambiar de usuario" signs out; the lock goes off and its screen leaves at once, over an open
// dialog too.
TEST_F(PinLockFlow, SwitchingUserWhileLockedSignsOutAndRemovesTheLock)
{
    auto *content = new QLabel(u"Cobro pendiente"_s);
    Core::Ui::showDialog(frame->navigator(), content);
    ASSERT_TRUE(lockAndWait().has_value());
    ASSERT_TRUE(frame->lockLayer()->isVisible());

    ASSERT_TRUE(driver->click(u"lockSwitchUser"_s));
    ASSERT_TRUE(waitUntil([&] { return !lock->enabled(); }, 10s));
    EXPECT_FALSE(backend->auth().session().has_value());
    EXPECT_FALSE(frame->lockLayer()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return host->screen() == nullptr; }));
}

void save(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + u'/' + name + u".png"_s));
}

// Writes PNGs of the lock screen (PIN mode over an open dialog, then creating) when
// VENDALIA_SHOTS_DIR is set.
TEST_F(PinLockFlow, WhenAskedSavesTheLockLooks)
{
    if (qEnvironmentVariableIsEmpty("VENDALIA_SHOTS_DIR"))
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    auto *banner = new QLabel(u"  Hay una versión nueva de Vendalia POS."_s);
    banner->setFixedHeight(36);
    banner->setStyleSheet(u"background: #ffe08a;"_s);
    frame->setUpdateBanner(banner);
    frame->resize(1000, 720);

    ASSERT_EQ(lockAndWait(), PinLockMode::Creating);
    TestSupport::spin(50ms);
    save(*frame, u"lock-creating"_s);
    EXPECT_EQ(attempt(u"123"_s, u"123"_s), u"El PIN debe tener de 4 a 6 números."_s);
    TestSupport::spin(50ms);
    save(*frame, u"lock-creating-error"_s);
    EXPECT_EQ(attempt(u"2468"_s, u"2468"_s), QString());

    auto *content = new QLabel(u"¿Cerrar la caja con $1,250.00 en efectivo?"_s);
    Core::Ui::showDialog(frame->navigator(), content);
    ASSERT_TRUE(waitUntil([&] { return content->isVisible(); }));
    TestSupport::spin(50ms);
    save(*frame, u"lock-dialog-before"_s);
    ASSERT_EQ(lockAndWait(), PinLockMode::Pin);
    driver->type(u"lockPinInput"_s, u"24"_s);
    TestSupport::spin(50ms);
    save(*frame, u"lock-over-dialog"_s);
}

} // namespace
