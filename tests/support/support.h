#pragma once

#include "core/cache/catalogcachememory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

// gtest prints QString as raw UTF-16 otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace TestSupport {

using namespace std::chrono_literals;

namespace detail {
template <typename T>
struct TaskState
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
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
    state->done = true;
    if (state->loop)
        state->loop->quit();
}
} // namespace detail

// Runs a task to completion in a local event loop and returns its value or rethrows its failure.
// Throws std::runtime_error when the task is not done within `timeout` (a watchdog, not a
// measurement).
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = 15s)
{
    auto state = std::make_shared<detail::TaskState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    auto driver = detail::drive<T>(std::move(task), state);
    if (!state->done) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
        watchdog.start(timeout);
        loop.exec();
    }
    state->loop = nullptr;
    if (!state->done)
        throw std::runtime_error("runTask: the task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Runs the event loop until `condition` holds or `timeout` passes; yields whether it held. Between
// checks the thread sleeps in the event loop (woken by the next event, or by a short tick to check
// again), so an idle wait costs no CPU.
inline bool waitUntil(const std::function<bool()> &condition,
                      std::chrono::milliseconds timeout = 10s)
{
    const QDeadlineTimer deadline(timeout);
    QTimer tick; // wakes the loop to check again when no event comes
    tick.start(5ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // What the step that made the condition true queued (a child widget shown on the next turn of
    // the loop, a deferred delete) is delivered before the caller looks.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
}

// Delivers what is already queued (posted events, queued resumes, zero timers, deferred deletes)
// and what that queues in turn, until a whole pass finds nothing more to do, and until nothing
// `busy` names (requests of a backend, say) and no decode of a kept catalog on a store's worker is
// still on its way: such a decode resumes its caller with a queued call, and the caller may send a
// request or start another decode, so the two are waited for in turn. It never waits for a timer
// that is not due.
inline void settleWhile(const std::function<bool()> &busy)
{
    const auto working = [&] { return busy() || Core::detail::CatalogMemory::runsInFlight() > 0; };
    for (int round = 0; round < 50; ++round) {
        waitUntil([&] { return !working(); }, std::chrono::seconds(10));
        QEventLoop loop;
        int idlePasses = 0;
        for (int pass = 0; pass < 1000 && idlePasses < 2; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const bool worked = loop.processEvents(QEventLoop::AllEvents);
            idlePasses = worked ? 0 : idlePasses + 1;
        }
        if (!working())
            return;
    }
}

inline void settle()
{
    settleWhile([] { return false; });
}

// Lets queued events run for a while. Only for checks that an answer from another thread or
// process does not arrive; everything in this process is delivered by settle().
inline void spin(std::chrono::milliseconds duration)
{
    waitUntil([] { return false; }, duration);
}

} // namespace TestSupport
