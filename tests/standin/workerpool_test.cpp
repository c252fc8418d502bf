/*
 * Checks that one key with many blocked jobs cannot take all the workers of a pool. Held jobs are
 * posted under one key until they outnumber the threads, then a job of another key must still run
 * within ten seconds.
 */
#include "pg/workerpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Jobs of one key that hold their worker until released.
struct Held
{
    std::promise<void> release;
    // A shared future lets one set_value() release all the held jobs at once.
    std::shared_future<void> released = release.get_future().share();
    StandIn::WorkerPool::Job job(std::atomic<int> &started)
    {
        return [this, &started](StandIn::PgConnection &) {
            ++started;
            released.wait();
        };
    }
};

TEST(WorkerPool, ABusyKeyLeavesWorkersToTheOthers)
{
    struct Case
    {
        int threads;
        int perKey;
        int busyJobs;
    };
    for (const Case c : {Case{2, 1, 5}, Case{4, 2, 12}, Case{8, 0, 30}}) {
        SCOPED_TRACE(c.threads);
        std::atomic<int> started = 0;
        Held held;
        std::promise<void> otherRan;
        {
            StandIn::WorkerPool pool("", c.threads, c.perKey);
            for (int i = 0; i < c.busyJobs; ++i)
                pool.post(held.job(started), "address:10.0.0.1");
            pool.post([&](StandIn::PgConnection &) { otherRan.set_value(); }, "user:b");
            // the other key runs although the busy one has far more jobs waiting than there are
            // workers
            EXPECT_EQ(otherRan.get_future().wait_for(10s), std::future_status::ready);
            // A limit of 0 is expected to mean half the threads: 8 threads give 4, while Case{4,
            // 2, 12} gives 2.
            const int share = c.perKey > 0 ? c.perKey : c.threads / 2;
            for (int i = 0; i < 1000 && started < share; ++i)
                std::this_thread::sleep_for(10ms);
            EXPECT_EQ(started.load(), share)
                << "the busy key holds its share of the workers and no more";
            // Released before stop(), since held jobs block their workers until then.
            held.release.set_value();
            pool.stop();
        }
    }
}

} // namespace
