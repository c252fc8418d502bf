/*
 * Runs posted jobs on a fixed set of threads, sharing them out between keys. post() queues a job
 * under its key, and each thread loops in run(), where take() picks the next job allowed to start.
 * One mutex guards the queues, turns and running counts, but is released while a job runs.
 */
#include "pg/workerpool.h"

#include <algorithm>

namespace StandIn {

// By default 5 threads give a share of 2, and 1 thread gives 1.
WorkerPool::WorkerPool(std::string conninfo, int threads, int perKey)
    : m_conninfo(std::move(conninfo)), m_perKey(perKey > 0 ? perKey : std::max(1, threads / 2))
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool()
{
    stop();
}

// Running jobs finish, waiting ones are dropped. The joins happen outside the lock because workers
// need it to end.
void WorkerPool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_threads.empty())
            return;
        m_stopping = true;
    }
    m_cv.notify_all();
    for (auto &t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

void WorkerPool::post(Job job, const std::string &key)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        auto &queue = m_queues[key];
        // Only an empty queue adds a turn, so a key stands in m_turns once however many jobs wait.
        if (queue.empty())
            m_turns.push_back(key);
        queue.push_back(std::move(job));
    }
    m_cv.notify_one();
}

bool WorkerPool::take(Job &job, std::string &key)
{
    for (auto it = m_turns.begin(); it != m_turns.end(); ++it) {
        // A key at its share keeps its place while later keys are tried.
        if (m_running[*it] >= m_perKey)
            continue;
        key = *it;
        m_turns.erase(it);
        auto &queue = m_queues[key];
        job = std::move(queue.front());
        queue.pop_front();
        if (queue.empty())
            m_queues.erase(key);
        else
            m_turns.push_back(key); // its next job waits for the other keys' turns
        ++m_running[key];
        return true;
    }
    return false;
}

void WorkerPool::run()
{
    PgConnection connection(m_conninfo);
    for (;;) {
        Job job;
        std::string key;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_stopping || take(job, key); });
            if (m_stopping)
                return;
        }
        job(connection);
        // Frees what the job captured before its share is given back.
        job = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (--m_running[key] <= 0)
                m_running.erase(key);
        }
        // a key below its share may now run a waiting job
        m_cv.notify_all();
    }
}

} // namespace StandIn
