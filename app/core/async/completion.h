#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>

namespace Core::Ui {

// A one-shot result that a coroutine awaits: whoever finishes the work calls complete() once; the
// awaiting coroutine resumes on the next turn of the event loop, never inside the caller of
// complete() (which is often a widget about to be deleted). Copies share the same result.
template <typename T>
class Completion
{
    struct State
    {
        std::optional<T> value;
        bool done = false;
        std::coroutine_handle<> waiter;
    };

public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->done; }

    // Later calls are ignored: the first answer wins.
    void complete(T value) const
    {
        State &s = *m_state;
        if (s.done)
            return;
        s.done = true;
        s.value.emplace(std::move(value));
        if (s.waiter) {
            const std::coroutine_handle<> waiter = s.waiter;
            s.waiter = {};
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        T await_resume() { return std::move(*state->value); }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace Core::Ui
