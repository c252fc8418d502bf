#pragma once

#include "core/errors/failures.h"

#include <QObject>
#include <QTimer>

#include <QCoroSignal>
#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace Backend {

namespace detail {

// Wakes the waiting side of withTimeout: either the work finished or the limit ran out.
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
    TimeoutLatch latch;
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
    state->latch.fire();
}

} // namespace detail

// Waits at most `limit` in all for `task` (a total limit, not Qt's silence timer). When the limit runs out
// the caller gets Core::TimeoutError at once; the work goes on to its end unobserved and its late result
// is dropped (nothing of it is returned or stored by this helper).
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto state = std::make_shared<detail::TimeoutState<T>>();
    auto worker = detail::finishInto<T>(std::move(task), state);
    if (!state->finished) {
        QTimer timer;
        timer.setSingleShot(true);
        detail::TimeoutLatch *latch = &state->latch;
        QObject::connect(&timer, &QTimer::timeout, latch, &detail::TimeoutLatch::fire);
        timer.start(limit);
        co_await qCoro(latch, &detail::TimeoutLatch::fired);
    }
    if (!state->finished)
        throw Core::TimeoutError(limit);
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*state->value);
}

} // namespace Backend
