#pragma once

#include "core/clock/clock.h"
#include "core/errors/failures.h"

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Backend {

namespace detail {

// The context of withTimeout's queued wake-up when the limit runs out (tests also hold work with
// it).
class TimeoutLatch final : public QObject
{
    Q_OBJECT
public:
    void fire() { Q_EMIT fired(); }
Q_SIGNALS:
    void fired();
};

template <typename T>
struct TimeoutState
{
    std::conditional_t<std::is_void_v<T>, std::optional<bool>, std::optional<T>> value;
    std::exception_ptr error;
    bool finished = false;
    std::coroutine_handle<> waiter; // withTimeout while it waits
    TimeoutLatch latch;

    // Resumes the waiting side once: either the work finished or the limit ran out.
    void wake()
    {
        if (std::coroutine_handle<> h = std::exchange(waiter, {}))
            h.resume();
    }
};

// Suspends withTimeout until wake(); not at all when the work already finished.
template <typename T>
struct WakeOf
{
    TimeoutState<T> &state;
    bool await_ready() const noexcept { return state.finished; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state.waiter = h; }
    void await_resume() const noexcept {}
};

template <typename T>
QCoro::Task<> finishInto(QCoro::Task<T> task, std::shared_ptr<TimeoutState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->value = true;
        } else {
            state->value.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    // At once, not from the event loop: when the work ends because its client is going away, the
    // caller goes on while the objects it uses still exist.
    state->wake();
}

} // namespace detail

// A task whose work can be given up: giveUp() ends what the work waits on (a backend call aborts
// its request), so it finishes at once, as failed, and nothing it would do with a late answer
// happens.
template <typename T>
class AbortableTask : public QCoro::Task<T>
{
public:
    AbortableTask(QCoro::Task<T> &&task, std::function<void()> giveUp)
        : QCoro::Task<T>(std::move(task)), m_giveUp(std::move(giveUp))
    {
    }
    const std::function<void()> &giveUp() const { return m_giveUp; }

private:
    std::function<void()> m_giveUp;
};

// Waits at most `limit` in all, on `clock`'s time, for `task` (a total limit, not Qt's silence
// timer). When the limit runs out the caller gets Core::TimeoutError at once, after `giveUp` ran;
// the work goes on to its end unobserved and its late result is dropped (nothing of it is returned
// or stored by this helper).
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit,
                           const Core::Clock &clock, std::function<void()> giveUp = {})
{
    auto state = std::make_shared<detail::TimeoutState<T>>();
    auto worker = detail::finishInto<T>(std::move(task), state);
    if (!state->finished) {
        std::unique_ptr<Core::Timer> timer = clock.newTimer();
        detail::TimeoutState<T> *waiting = state.get();
        // Queued, so the timer is not deleted inside its own expiry; the latch outlives this call
        // while the work still runs, and a wake-up left queued goes with it.
        timer->start(limit, [waiting] {
            QMetaObject::invokeMethod(
                &waiting->latch, [waiting] { waiting->wake(); }, Qt::QueuedConnection);
        });
        co_await detail::WakeOf<T>{*state};
    }
    if (!state->finished) {
        if (giveUp)
            giveUp();
        throw Core::TimeoutError(limit);
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*state->value);
}

// The same on the device's clock.
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit,
                           std::function<void()> giveUp = {})
{
    return withTimeout(std::move(task), limit, Core::systemClock(), std::move(giveUp));
}

// The same for work that can be given up: at the limit its request is aborted, so the connection is
// freed and a late answer is never read.
template <typename T>
QCoro::Task<T> withTimeout(AbortableTask<T> task, std::chrono::milliseconds limit,
                           const Core::Clock &clock = Core::systemClock())
{
    std::function<void()> giveUp = task.giveUp();
    return withTimeout(QCoro::Task<T>(std::move(task)), limit, clock, std::move(giveUp));
}

} // namespace Backend
