/*
 * Wraps a single-shot QTimer that holds one callback and gives it up when it fires, is replaced or
 * is stopped.
 */
#include "core/clock/timer.h"

namespace Core {

QtTimer::QtTimer()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Moved out first: the callback may start the timer again.
        auto onExpiry = std::move(m_onExpiry);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly.
        m_onExpiry = nullptr;
        if (onExpiry)
            onExpiry();
    });
}

void QtTimer::start(std::chrono::milliseconds delay, std::function<void()> onExpiry)
{
    m_onExpiry = std::move(onExpiry);
    m_timer.start(delay);
}

void QtTimer::stop()
{
    m_timer.stop();
    m_onExpiry = nullptr;
}

bool QtTimer::isActive() const
{
    return m_timer.isActive();
}

} // namespace Core
