#include "core/session/inactivitylock.h"

#include <algorithm>
#include <cmath>

namespace Core {

using namespace std::chrono_literals;

InactivityLock::InactivityLock(Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_timer(clock.newTimer()), m_lastActivity(clock.now())
{
}

InactivityLock::~InactivityLock()
{
    m_timer->stop();
}

bool InactivityLock::idleTimerRunning() const
{
    return m_timer->isActive();
}

void InactivityLock::touch()
{
    // Recorded before the state test, so wasActiveRecently() also works while locked or disabled.
    m_lastActivity = m_clock.now();
    m_timer->stop();
    if (m_enabled && !m_locked)
        m_timer->start(m_timeout, [this] { expire(); });
}

void InactivityLock::expire()
{
    if (!m_enabled || m_locked)
        return;
    m_locked = true;
    emit changed();
}

void InactivityLock::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        m_locked = false;
    touch();
    emit changed();
}

void InactivityLock::setTimeoutMinutes(std::optional<double> minutes)
{
    if (!minutes || std::isnan(*minutes))
        return;
    // 7.9 gives 7, 3 gives 5 and 45 gives 30.
    const double clamped =
        std::clamp(*minutes, double(MinTimeoutMinutes), double(MaxTimeoutMinutes));
    m_timeout = std::chrono::minutes(int(std::trunc(clamped)));
    touch();
}

void InactivityLock::setTimeoutFromSetting(const Json &value)
{
    if (!value.is_number())
        return;
    setTimeoutMinutes(value.get<double>());
}

void InactivityLock::unlock()
{
    // Must precede touch(), which starts no timer while locked.
    m_locked = false;
    emit changed();
    touch();
}

bool InactivityLock::wasActiveRecently() const
{
    // 29,999 ms counts as recent, exactly 30,000 ms does not.
    return m_lastActivity.msecsTo(m_clock.now()) < std::chrono::milliseconds(30s).count();
}

} // namespace Core
