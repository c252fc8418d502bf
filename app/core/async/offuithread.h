#pragma once

#include <QObject>
#include <QThread>

#include <QCoroSignal>
#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace Core {

namespace detail {

// A UI-thread object whose signal wakes the coroutine waiting for work done on another thread.
class StepRelay final : public QObject
{
    Q_OBJECT
signals:
    void fired();
};

template <typename T>
struct StepOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

} // namespace detail

// Runs `work` on a thread of its own and resumes on the calling (UI) thread with its result, or
// with its exception. For CPU-heavy steps (key derivation) that must not freeze the screen. `work`
// must not touch UI-thread objects.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> runOffUiThread(F work)
{
    using T = std::invoke_result_t<F>;
    static_assert(!std::is_void_v<T>, "runOffUiThread: the work returns its result");
    auto outcome = std::make_shared<detail::StepOutcome<T>>();
    auto body = [work = std::move(work), outcome]() mutable {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    };
    QThread *thread = QThread::create(std::move(body));
    detail::StepRelay relay;
    // Both connections exist before the thread starts, and the queued wake-up can only be delivered
    // once this coroutine waits, so the end of the work is never missed.
    QObject::connect(thread, &QThread::finished, &relay, &detail::StepRelay::fired,
                     Qt::QueuedConnection);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    co_await qCoro(&relay, &detail::StepRelay::fired);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

} // namespace Core
