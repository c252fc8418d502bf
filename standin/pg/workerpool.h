#pragma once

#include "pg/pgconnection.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace StandIn {

// A few worker threads, each with its own database connection, so a slow statement never blocks
// the event loop or the other clients.
class WorkerPool
{
public:
    using Job = std::function<void(PgConnection &)>;
    WorkerPool(std::string conninfo, int threads);
    ~WorkerPool();
    void post(Job job);
    void stop();

private:
    void run();
    std::string m_conninfo;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace StandIn
