#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace Core {

// A one-shot timer with at most one pending expiry, running on a clock's time (Clock::newTimer), so
// tests decide when time passes; the program's clock gives a QtTimer.
class Timer
{
public:
    virtual ~Timer() = default;
    // Replaces any pending expiry: `onExpiry` runs once, `delay` from now, on the thread that made
    // the timer.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onExpiry) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The device's timer, a single-shot QTimer on the thread that made it.
class QtTimer final : public Timer
{
public:
    QtTimer();
    void start(std::chrono::milliseconds delay, std::function<void()> onExpiry) override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer m_timer;
    std::function<void()> m_onExpiry;
};

} // namespace Core
