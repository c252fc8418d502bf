#pragma once

#include "core/clock/clock.h"
#include "core/clock/timer.h"
#include "core/json/row.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace Core {

// Counts idle time while a user is signed in and locks the register when the configured time passes
// without an interaction. One instance for the whole run (owned by the application context); the
// activity filter feeds it and the lock layer shows the PIN screen while lockScreenDue().
// While disabled it is never locked and no idle timer runs; while locked no idle timer runs.
class InactivityLock final : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMinutes = 10;
    static constexpr int MinTimeoutMinutes = 5;
    static constexpr int MaxTimeoutMinutes = 30;

    // The idle time runs on the clock's timer. Last activity starts at the clock's now.
    explicit InactivityLock(Clock &clock, QObject *parent = nullptr);
    ~InactivityLock() override;

    bool enabled() const { return m_enabled; }
    bool locked() const { return m_locked; }
    // Both enabled and locked: the PIN screen covers the window.
    bool lockScreenDue() const { return m_enabled && m_locked; }
    std::chrono::minutes timeout() const { return m_timeout; }
    const QDateTime &lastActivity() const { return m_lastActivity; }
    // The clock the lock counts on (also what the waits of the lock screen run on).
    Clock &clock() const { return m_clock; }
    bool idleTimerRunning() const;

    // An interaction: records it and, while enabled and not locked, starts the idle time again from
    // zero. Does not notify.
    void touch();
    // Signing in (true) and out (false). Disabling clears locked. Notifies when the value changed.
    void setEnabled(bool enabled);
    // Minutes cut to a whole number toward zero and kept within 5..30; nothing (the setting is
    // absent) leaves the time-out as it is. Restarts the running idle time with the new length;
    // does not notify.
    void setTimeoutMinutes(std::optional<double> minutes);
    // The same from the configuration's value: anything but a JSON number leaves the time-out as it
    // is.
    void setTimeoutFromSetting(const Json &value);
    // After a successful PIN or password entry: clears locked, notifies, then counts again from
    // now.
    void unlock();
    // Less than 30 seconds since the last interaction; recorded in every state.
    bool wasActiveRecently() const;

signals:
    // Enabled or locked changed (also sent by every unlock()).
    void changed();

private:
    void expire();

    Clock &m_clock;
    std::unique_ptr<Timer> m_timer;
    std::chrono::minutes m_timeout{DefaultTimeoutMinutes};
    bool m_locked = false;
    bool m_enabled = false;
    QDateTime m_lastActivity;
};

} // namespace Core
