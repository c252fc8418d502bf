// The inactivity lock in the window: what restarts the idle time, the lock screen over pages and
// dialogs (never over the update banner), and nothing underneath reacting while it is shown.
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/lock/lockscreenhost.h"
#include "core/ui/lock/pinlockscreen.h"
#include "core/ui/shell/homeshell.h"

#include "shellfixture.h"
#include "uitest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using namespace std::chrono_literals;
using Core::Ui::LockScreenHost;
using ShellTests::ShellWorld;

namespace {

class InactivityLockWindow : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        auto *banner = new QLabel(u"Hay una versión nueva."_s);
        banner->setObjectName(u"banner"_s);
        banner->setFixedHeight(40);
        frame->setUpdateBanner(banner);
        Core::Ui::installInactivityLock(*world.app, frame.get());
        host = frame->lockLayer()->findChild<LockScreenHost *>();
        ASSERT_NE(host, nullptr);

        // A page with a field the cashier was typing into.
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        field = new QLineEdit(page);
        field->setObjectName(u"pageField"_s);
        column->addWidget(field);
        column->addStretch(1);
        navigator()->setHome(page);
        world.lock->setTimeoutMinutes(5);
        world.lock->setEnabled(true); // signed in
        settle();
        field->setFocus();
    }

    bool lockShown() const { return frame->lockLayer()->isVisible() && host->screen(); }

    ShellWorld world;
    LockScreenHost *host = nullptr;
    QPointer<QLineEdit> field;
};

struct Interaction
{
    const char *name;
    std::function<void(QWidget *target)> act;
    bool restarts;
};

// Four minutes pass, the user does something, four more pass: only real interactions postpone the
// lock (five minutes), and they count over an open dialog too.
TEST_F(InactivityLockWindow, OnlyPressesWheelAndKeysRestartTheIdleTime)
{
    auto *content = new QLineEdit;
    content->setObjectName(u"dialogField"_s);
    Core::Ui::showDialog(navigator(), content);
    ASSERT_TRUE(waitUntil([&] { return content->isVisible(); }));

    const QList<Interaction> cases = {
        {"key press in a dialog", [](QWidget *t) { QTest::keyClick(t, Qt::Key_7); }, true},
        {"mouse press", [](QWidget *t) { QTest::mouseClick(t, Qt::LeftButton); }, true},
        {"wheel",
         [](QWidget *t) {
             QWheelEvent wheel(QPointF(5, 5), t->mapToGlobal(QPointF(5, 5)), QPoint(),
                               QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                               false);
             QApplication::sendEvent(t, &wheel);
         },
         true},
        {"mouse move",
         [](QWidget *t) {
             QTest::mouseMove(t, QPoint(3, 3));
             QTest::mouseMove(t, QPoint(12, 8));
         },
         false},
    };
    for (const Interaction &c : cases) {
        SCOPED_TRACE(c.name);
        world.lock->unlock(); // counts from now
        world.advance(4min);
        c.act(content);
        world.advance(4min);
        EXPECT_EQ(world.lock->locked(), !c.restarts);
        if (c.restarts) {
            world.advance(1min + 1s);
            EXPECT_TRUE(world.lock->locked()) << "five minutes after the interaction";
        }
    }
}

TEST_F(InactivityLockWindow, TheLockScreenCoversTheDialogButNotTheUpdateBanner)
{
    auto *content = new QLabel(u"¿Cerrar la caja?"_s);
    Core::Ui::showDialog(navigator(), content);
    ASSERT_TRUE(waitUntil([&] { return content->isVisible(); }));
    world.advance(5min);
    ASSERT_TRUE(world.lock->lockScreenDue());
    ASSERT_TRUE(lockShown());

    const QPoint dialogCentre = content->mapTo(frame.get(), content->rect().center());
    QWidget *top = frame->childAt(dialogCentre);
    EXPECT_TRUE(top && frame->lockLayer()->isAncestorOf(top))
        << "the lock is what is under the pointer";
    EXPECT_EQ(frame->dialogs()->count(), 1) << "the dialog stays open underneath";
    QWidget *banner = frame->findChild<QWidget *>(u"banner"_s);
    const QRect lockArea(frame->lockLayer()->mapTo(frame.get(), QPoint()),
                         frame->lockLayer()->size());
    EXPECT_FALSE(lockArea.intersects(QRect(banner->mapTo(frame.get(), QPoint()), banner->size())));

    // Signing out (the lock switched off) takes it away at once; the dialog is still there.
    world.lock->setEnabled(false);
    EXPECT_FALSE(frame->lockLayer()->isVisible());
    EXPECT_EQ(host->screen(), nullptr);
    EXPECT_TRUE(content->isVisible());
}

// Typing, Tab and the pages' shortcuts while locked must not reach what is underneath; after the
// unlock the field has its text and the focus back.
TEST_F(InactivityLockWindow, NothingUnderneathReactsWhileLocked)
{
    int fired = 0;
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F2), field);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    QTest::keyClicks(field, u"12"_s);
    QTest::keyClick(field, Qt::Key_F2);
    ASSERT_EQ(fired, 1);

    world.advance(5min);
    ASSERT_TRUE(lockShown());
    // No server answers `tengo_pin`: with no PIN on the device the screen asks for the password.
    ASSERT_TRUE(waitUntil([&] { return host->screen()->mode().has_value(); }));
    EXPECT_EQ(host->screen()->mode(), Core::PinLockMode::Password);
    EXPECT_EQ(driver->text(u"lockTitle"_s), u"Caja bloqueada"_s);
    ASSERT_TRUE(waitUntil([&] { return host->isAncestorOf(QApplication::focusWidget()); }));

    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(host->isAncestorOf(QApplication::focusWidget())) << "Tab left the lock screen";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), u"34"_s);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(field->text(), u"12"_s);

    world.lock->unlock();
    EXPECT_FALSE(frame->lockLayer()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return host->screen() == nullptr && field->hasFocus(); }));
    EXPECT_EQ(field->text(), u"12"_s);
}

// The backend's port is closed: the password unlock says there is no connection under the field,
// and the error line appearing moves nothing in the centred column.
TEST_F(InactivityLockWindow, PasswordUnlockWithoutTheBackendReadsAsNoConnection)
{
    // The kept session of a signed-in cashier, valid for long: the unlock signs in again as her.
    runTask(world.store.setText(
        world.world.backend().settings().sessionStoreKey(),
        uR"({"access_token":"a","refresh_token":"r","expires_in":3600,"expires_at":4102444800,)"
        uR"("token_type":"bearer","user":{"id":"u1","email":"ana@tienda.mx"}})"_s));
    runTask(world.world.backend().auth().restoreSession());
    ASSERT_TRUE(world.world.backend().auth().currentUser());
    world.advance(5min);
    ASSERT_TRUE(lockShown());
    ASSERT_TRUE(waitUntil([&] { return host->screen()->mode().has_value(); }));
    ASSERT_EQ(host->screen()->mode(), Core::PinLockMode::Password);
    settle();
    QWidget *submit = driver->find(u"lockSubmit"_s);
    QWidget *field = driver->find(u"lockPasswordInput"_s)->parentWidget();
    const auto place = [&](QWidget *w) { return QRect(w->mapTo(host, QPoint(0, 0)), w->size()); };
    const QRect submitBefore = place(submit), fieldBefore = place(field);

    driver->type(u"lockPasswordInput"_s, u"Mostrador2024"_s);
    driver->press(u"lockPasswordInput"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"lockError"_s); }, 5s));
    EXPECT_EQ(driver->text(u"lockError"_s), u"Sin conexión con el servidor. Revisa tu internet."_s);
    settle();
    EXPECT_EQ(place(submit), submitBefore);
    EXPECT_EQ(place(field), fieldBefore);
    EXPECT_TRUE(lockShown());
}

// The home shell's business sets the time; the lock then fires over the open shell.
TEST_F(InactivityLockWindow, TheBusinessTimeOutDecidesWhenTheShellLocks)
{
    auto session = SessionTests::sessionOf(
        SessionTests::businessRow("cajero", R"({"bloqueo_inactividad_min":12})"));
    auto closed = std::make_shared<bool>(false);
    ShellTests::openShellAndMark(*world.app, session, navigator(), closed);
    ASSERT_NE(qobject_cast<Core::Ui::HomeShell *>(navigator()->currentPage()), nullptr);
    world.advance(11min + 59s);
    EXPECT_FALSE(world.lock->locked());
    world.advance(1s);
    EXPECT_TRUE(lockShown());
}

} // namespace
