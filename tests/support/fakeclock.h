#pragma once

#include "core/clock/clock.h"

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace TestSupport {

// A clock that stands still until the test moves it. Its timers (newTimer) fire only when advance()
// passes their moment, so a test of a limit or a pause between tries moves time on instead of
// waiting for it.
class FakeClock final : public Core::Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC))
        : m_timers(std::make_shared<Timers>(std::move(start)))
    {
    }
    QDateTime now() const override { return m_timers->now; }
    // Jumps to `when`; no timer fires on the way.
    void set(QDateTime when) { m_timers->now = std::move(when); }
    // Moves time on by `step`: every timer whose moment comes on the way fires, in the order of its
    // moment, with the clock showing that moment (a timer started by one that fires counts too).
    void advance(std::chrono::milliseconds step)
    {
        const QDateTime until = m_timers->now.addMSecs(step.count());
        while (PendingTimer *due = m_timers->firstDueBy(until)) {
            m_timers->now = std::max(m_timers->now, due->due);
            due->fire();
        }
        m_timers->now = until;
    }
    // Timers started and not yet fired or stopped.
    int pendingTimers() const
    {
        return int(std::count_if(m_timers->all.begin(), m_timers->all.end(),
                                 [](const PendingTimer *t) { return t->isActive(); }));
    }

    std::unique_ptr<Core::Timer> newTimer() const override
    {
        return std::make_unique<PendingTimer>(m_timers);
    }

private:
    class PendingTimer;
    // Shared with the timers, so a timer that outlives the clock still goes safely.
    struct Timers
    {
        explicit Timers(QDateTime start) : now(std::move(start)) {}
        QDateTime now;
        std::vector<PendingTimer *> all;
        PendingTimer *firstDueBy(const QDateTime &until) const
        {
            PendingTimer *first = nullptr;
            for (PendingTimer *t : all)
                if (t->isActive() && t->due <= until && (!first || t->due < first->due))
                    first = t;
            return first;
        }
    };

    class PendingTimer final : public Core::Timer
    {
    public:
        explicit PendingTimer(std::shared_ptr<Timers> timers) : m_timers(std::move(timers))
        {
            m_timers->all.push_back(this);
        }
        ~PendingTimer() override { std::erase(m_timers->all, this); }
        void start(std::chrono::milliseconds delay, std::function<void()> onExpiry) override
        {
            due = m_timers->now.addMSecs(delay.count());
            m_onExpiry = std::move(onExpiry);
        }
        void stop() override { m_onExpiry = nullptr; }
        bool isActive() const override { return bool(m_onExpiry); }
        // Moved out first: the callback may start this timer again or delete it.
        void fire()
        {
            auto onExpiry = std::exchange(m_onExpiry, nullptr);
            onExpiry();
        }

        QDateTime due;

    private:
        std::shared_ptr<Timers> m_timers;
        std::function<void()> m_onExpiry;
    };

    std::shared_ptr<Timers> m_timers;
};

// Waits `delay` on `clock`'s time: what a fake collaborator uses to answer late. On a FakeClock it
// resumes when the test moves the clock past it.
inline QCoro::Task<> sleepOn(const Core::Clock &clock, std::chrono::milliseconds delay)
{
    struct Awaiter
    {
        Core::Timer &timer;
        std::chrono::milliseconds delay;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            timer.start(delay, [waiter] { waiter.resume(); });
        }
        void await_resume() const noexcept {}
    };
    const std::unique_ptr<Core::Timer> timer = clock.newTimer();
    co_await Awaiter{*timer, delay};
}

} // namespace TestSupport
