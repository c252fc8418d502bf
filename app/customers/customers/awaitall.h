#pragma once

#include <QCoroTask>

#include <array>
#include <cstddef>
#include <exception>

namespace Customers {

// Waits for every task (they all run at once), then passes on the first failure.
template <typename T, std::size_t N>
QCoro::Task<std::array<T, N>> awaitAll(std::array<QCoro::Task<T>, N> tasks)
{
    std::array<T, N> results;
    std::exception_ptr failure;
    for (std::size_t i = 0; i < N; ++i) {
        try {
            results[i] = co_await tasks[i];
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return results;
}

} // namespace Customers
