#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace Core {

// Runs `work(first, last)` over the items [0, count) cut into consecutive slices, each on a thread
// of its own (the first on the calling thread): at most `maxThreads` slices, none smaller than
// `minSlice` items, so small counts stay on one thread. Returns when every slice has ended; the
// exception of a slice that failed is passed on then. `work` must be safe to run on several threads
// at once for distinct slices.
template <typename F>
void forEachSlice(std::size_t count, F work, std::size_t minSlice = 8192,
                  std::size_t maxThreads = 4)
{
    const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::clamp<std::size_t>(count / std::max<std::size_t>(1, minSlice), 1,
                                std::max<std::size_t>(1, std::min(cores, maxThreads)));
    const std::size_t slice = threads ? (count + threads - 1) / threads : count;
    std::vector<std::exception_ptr> failures(threads);
    const auto run = [&](std::size_t t) {
        try {
            const std::size_t first = t * slice;
            const std::size_t last = std::min(count, first + slice);
            if (first < last)
                work(first, last);
        } catch (...) {
            failures[t] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(threads);
        for (std::size_t t = 1; t < threads; ++t)
            workers.emplace_back(run, t);
        run(0);
    }
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace Core
