/*
 * Checks the idle lock and the event filter that feeds it, on a fake clock, so hours pass without
 * waiting. The lock counts idle time while it is enabled and not locked; a touch or a new time-out
 * starts the count again, and unlocking begins a full one. The filter turns presses, scrolls and
 * keys into such touches and lets the events go on to their receiver. Many tests step to one
 * second before the limit and then over it, so both a lock that fires early and one that fires
 * late are caught.
 */
#include "core/session/activityfilter.h"
#include "core/session/inactivitylock.h"

#include "sessionfakes.h"
#include "support.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <limits>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

// A signed-in lock whose idle timer follows the fake clock.
struct LockFixture
{
    // Declared before the lock, which is built with it and must be destroyed first.
    TestSupport::FakeClock clock;
    Core::InactivityLock lock{clock};

    // Until this call the lock is disabled. Its time-out is 10 minutes unless a test sets another.
    void signIn() { lock.setEnabled(true); }
    void advance(std::chrono::milliseconds step) { clock.advance(step); }
};

// Receives events through the filter and records that they arrived.
class Receiver final : public QObject
{
public:
    // An event that a filter consumes does not get as far as event(), so this count shows what was
    // let through.
    int received = 0;
    bool event(QEvent *e) override
    {
        ++received;
        return QObject::event(e);
    }
};

} // namespace

TEST(InactivityLock, LocksWhenTheConfiguredTimePassesWithoutActivity)
{
    LockFixture f;
    f.lock.setTimeoutMinutes(7.0);
    f.signIn();
    // Created after signing in, so the count below holds only what locking itself announces.
    QSignalSpy changed(&f.lock, &Core::InactivityLock::changed);

    f.advance(7min - 1s);
    EXPECT_FALSE(f.lock.locked());
    f.advance(1s);
    EXPECT_TRUE(f.lock.lockScreenDue());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(f.lock.idleTimerRunning()) << "no idle timer while locked";

    f.lock.touch(); // a key press on the lock screen
    EXPECT_TRUE(f.lock.locked());
    EXPECT_FALSE(f.lock.idleTimerRunning());
}

// The touch at 9:59 moves the lock from 10:00 to 19:59. Unlocking at 22:59 then gives ten whole
// minutes, up to 32:59.
TEST(InactivityLock, ClickPostponesTheLockAndUnlockStartsAFullTimeout)
{
    LockFixture f;
    f.signIn();
    f.advance(9min + 59s);
    f.lock.touch();
    f.advance(10min - 1s); // 19:58
    EXPECT_FALSE(f.lock.locked());
    f.advance(1s); // 19:59
    ASSERT_TRUE(f.lock.locked());

    f.advance(3min);
    f.lock.unlock();
    EXPECT_FALSE(f.lock.locked());
    f.advance(10min - 1s);
    EXPECT_FALSE(f.lock.locked());
    f.advance(1s);
    EXPECT_TRUE(f.lock.locked());
}

// Nobody signed in: the lock never fires. Signing out while locked removes the lock screen at once.
TEST(InactivityLock, DisabledNeverFiresAndDisablingClearsLocked)
{
    LockFixture f;
    // A touch while disabled must not start the idle timer.
    f.lock.touch();
    f.advance(2h);
    EXPECT_FALSE(f.lock.locked());
    EXPECT_FALSE(f.lock.idleTimerRunning());

    f.signIn();
    f.advance(10min);
    ASSERT_TRUE(f.lock.locked());
    // Created while locked: signing out changes two states, enabled and locked, yet gives a single
    // notice.
    QSignalSpy changed(&f.lock, &Core::InactivityLock::changed);
    f.lock.setEnabled(false);
    EXPECT_FALSE(f.lock.locked());
    EXPECT_FALSE(f.lock.lockScreenDue());
    EXPECT_EQ(changed.count(), 1);
    f.lock.setEnabled(false);
    EXPECT_EQ(changed.count(), 1) << "no notice when nothing changed";
    // An hour later nothing has fired, so no idle count outlived the sign-out.
    f.advance(1h);
    EXPECT_FALSE(f.lock.locked());
}

TEST(InactivityLock, TimeoutIsCutAndClampedAndRestartsTheCount)
{
    const struct
    {
        std::optional<double> minutes;
        std::chrono::minutes timeout;
    } cases[] = {
        {2.0, 5min},  {45.0, 30min},
        {7.9, 7min},  {std::nullopt, 10min},
        {4.99, 5min}, {30.9, 30min},
        {-3.0, 5min}, {std::numeric_limits<double>::quiet_NaN(), 10min},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes.value_or(-1));
        LockFixture f;
        f.lock.setTimeoutMinutes(c.minutes);
        EXPECT_EQ(f.lock.timeout(), c.timeout);
    }

    // The running idle time starts again with the new length.
    LockFixture f;
    f.signIn();
    // Eight idle minutes already exceed the new five, yet the lock does not fire at once: it fires
    // five minutes after the change, at 13:00.
    f.advance(8min);
    f.lock.setTimeoutMinutes(5.0);
    f.advance(5min - 1s);
    EXPECT_FALSE(f.lock.locked());
    f.advance(1s);
    EXPECT_TRUE(f.lock.locked());

    // The time-out survives signing out and in again.
    f.lock.setEnabled(false);
    f.signIn();
    EXPECT_EQ(f.lock.timeout(), 5min);
}

// The limit itself is outside: 29 seconds ago is recent, 30 seconds ago is not.
TEST(InactivityLock, WasActiveRecentlyUpToThirtySeconds)
{
    LockFixture f; // disabled: interactions are recorded all the same
    f.lock.touch();
    f.advance(29s);
    EXPECT_TRUE(f.lock.wasActiveRecently());
    f.advance(1s);
    EXPECT_FALSE(f.lock.wasActiveRecently());
}

// Qt sends ShortcutOverride ahead of a key press and may then use the key for a shortcut without
// delivering KeyPress, so both types count. Moves, hovers and releases of a mouse button do not.
TEST(ActivityFilter, OnlyPressesScrollsAndKeysCount)
{
    const struct
    {
        QEvent::Type type;
        bool counts;
    } cases[] = {
        {QEvent::MouseButtonPress, true},
        {QEvent::MouseButtonDblClick, true},
        {QEvent::TouchBegin, true},
        {QEvent::TabletPress, true},
        {QEvent::Wheel, true},
        {QEvent::KeyPress, true},
        {QEvent::KeyRelease, true},
        {QEvent::ShortcutOverride, true},
        {QEvent::MouseMove, false},
        {QEvent::HoverMove, false},
        {QEvent::HoverEnter, false},
        {QEvent::Enter, false},
        {QEvent::TouchUpdate, false},
        {QEvent::MouseButtonRelease, false},
        {QEvent::Paint, false},
        {QEvent::FocusIn, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(Core::countsAsActivity(c.type), c.counts);
    }
}

// Real events through the installed filter: a key press restarts the count, a mouse move (with or
// without a button held) does not, and the receiver always gets its event.
TEST(ActivityFilter, KeyPressRestartsTheLockMouseMoveDoesNot)
{
    LockFixture f;
    f.signIn();
    Receiver receiver;
    Core::ActivityFilter filter(f.lock);
    receiver.installEventFilter(&filter);

    f.advance(9min + 59s);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &move);
    // Differs from the move above by the left button being held, which still makes it no press.
    QMouseEvent drag(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &drag);
    f.advance(1s);
    EXPECT_TRUE(f.lock.locked()) << "mouse movement alone must not postpone the lock";

    f.lock.unlock();
    f.advance(9min + 59s);
    // The key arrives at 9:59 after unlocking, so the lock moves to 19:59: still open at 10:00,
    // locked 9:59 later.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, u"5"_s);
    QCoreApplication::sendEvent(&receiver, &key);
    f.advance(1s);
    EXPECT_FALSE(f.lock.locked());
    f.advance(10min - 1s);
    EXPECT_TRUE(f.lock.locked());

    f.lock.unlock();
    f.advance(9min);
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&receiver, &wheel);
    // Building the event does nothing yet; it counts when it is sent, nine minutes after the
    // wheel. Each gap stays below ten minutes, so the lock is still open after 27.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    f.advance(9min);
    QCoreApplication::sendEvent(&receiver, &press);
    f.advance(9min);
    EXPECT_FALSE(f.lock.locked());

    // The move, the drag, the key, the wheel and the press: those that don't count as activity
    // arrive too.
    EXPECT_EQ(receiver.received, 5) << "the filter must never consume an event";
}

TEST(ActivityFilter, IgnoresReceiversOutsideItsArea)
{
    LockFixture f;
    f.signIn();
    Receiver inside;
    Receiver outside;
    // The filter is installed on both objects, so it sees the key sent to the outer one, and this
    // predicate alone keeps it from counting.
    Core::ActivityFilter filter(f.lock, [&](QObject *receiver) { return receiver == &inside; });
    inside.installEventFilter(&filter);
    outside.installEventFilter(&filter);

    f.advance(9min);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&outside, &key);
    f.advance(1min);
    EXPECT_TRUE(f.lock.locked());
}

// The program's own timer follows the same invariants: it runs only while enabled and not locked.
TEST(InactivityLock, ProgramTimerRunsOnlyWhileCounting)
{
    // No time passes in this test; the timer's state is read right after each switch.
    TestSupport::FakeClock clock;
    Core::InactivityLock lock(clock);
    lock.touch();
    EXPECT_FALSE(lock.idleTimerRunning());
    lock.setEnabled(true);
    EXPECT_TRUE(lock.idleTimerRunning());
    lock.setEnabled(false);
    EXPECT_FALSE(lock.idleTimerRunning());
}
