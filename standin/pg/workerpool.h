#pragma once

#include "pg/pgconnection.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace StandIn {

// A few worker threads, each with its own database connection, so a slow statement never blocks
// the event loop or the other clients. Jobs carry the key of who sent them (a user, a client
// address): one key holds at most `perKey` workers at a time and keys take turns, so one busy
// client can't take every connection from the others.
class WorkerPool
{
public:
    using Job = std::function<void(PgConnection &)>;
    // `perKey` 0: half the threads (at least one).
    WorkerPool(std::string conninfo, int threads, int perKey = 0);
    ~WorkerPool();
    void post(Job job, const std::string &key = {});
    void stop();

private:
    void run();
    // The next job whose key may run now (under the lock); false when none.
    bool take(Job &job, std::string &key);
    std::string m_conninfo;
    int m_perKey = 1;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<std::string, std::deque<Job>> m_queues;
    std::deque<std::string> m_turns; // keys with waiting jobs, in the order they take turns
    std::map<std::string, int> m_running;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace StandIn
