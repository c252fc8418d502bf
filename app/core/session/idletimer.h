#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace Core {

// A one-shot timer with at most one pending expiry. The inactivity lock takes it as a seam so tests
// decide when time passes; the program uses QtIdleTimer.
class IdleTimer
{
public:
    virtual ~IdleTimer() = default;
    // Replaces any pending expiry: `onExpiry` runs once, `delay` from now, on the UI thread.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onExpiry) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The program's idle timer, a single-shot QTimer on the UI thread.
class QtIdleTimer final : public IdleTimer
{
public:
    QtIdleTimer();
    void start(std::chrono::milliseconds delay, std::function<void()> onExpiry) override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer m_timer;
    std::function<void()> m_onExpiry;
};

} // namespace Core
