/*
 * Runs Core::loadWithCache against a real LocalStore in a temporary folder and checks two things:
 * the rows the caller gets, and the text left in the store. The tests pass the key clientes:t1 and
 * the kept copy lies under cache:clientes:t1, the entry that keep and kept use directly. Loaders
 * are small coroutines that return fixed rows, throw after one turn of the event loop, or sleep on
 * a fake clock. A test usually seeds a copy, runs one load to its end with runTask, then compares
 * both the result and the entry.
 */
#include "core/cache/cachedloader.h"
#include "core/errors/failures.h"
#include "core/store/localstore.h"

#include "fakeclock.h"
#include "support.h"

#include <QCoroTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;

namespace {

// dir is declared before store on purpose: members are built in that order, so the folder exists
// when the store's path is made, and it is removed only after the store is gone.
struct Store
{
    Store() : store(dir.filePath(u"store.json"_s)) { runTask(store.load()); }
    // Writes the entry as raw text without going through a loader, so a test can also plant text
    // that is not JSON.
    void keep(const char *json)
    {
        runTask(store.setText(u"cache:clientes:t1"_s, QString::fromUtf8(json)));
    }
    std::optional<QString> kept() const { return store.getText(u"cache:clientes:t1"_s); }
    QTemporaryDir dir;
    Core::LocalStore store;
};

// Builds a loader that fails after it has suspended once, so the failure arrives through the
// awaited task and not from the call itself. The coroutine reads thrower from the closure after it
// resumes, so the closure has to be alive until then.
Core::RowsLoader failingWith(std::function<void()> thrower)
{
    return [thrower]() -> QCoro::Task<Core::Json> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // ends on the next turn
        thrower();
        // Gives the coroutine its result type; the throwers used here leave before it.
        co_return Core::Json::array();
    };
}

// The text is chosen so that any rewriting shows: b stands before a, and 1.0 must not turn into 1.
// Both the returned rows and the kept text are compared as strings.
TEST(LoadWithCache, KeepsTheFreshRowsAsTheyCame)
{
    Store s;
    // An older copy is in place, so the last check proves a replacement and not just a first
    // write.
    s.keep(R"([{"id":0}])");
    Core::RowsLoader loader = []() -> QCoro::Task<Core::Json> {
        co_return Core::Json::parse(R"([{"b":1.0,"a":2}])");
    };
    const Core::Json rows = runTask(Core::loadWithCache(s.store, u"clientes:t1"_s, loader));
    EXPECT_EQ(rows.dump(), R"([{"b":1.0,"a":2}])");
    EXPECT_EQ(s.kept(), u"[{\"b\":1.0,\"a\":2}]"_s);
}

// The store is one file: rows that come back as they were kept must not write it again.
TEST(LoadWithCache, RowsAsTheyWereKeptWriteNothing)
{
    Store s;
    s.keep(R"([{"id":1}])");
    // The seeding write has to reach the disk before the counter is read, or it would be counted
    // against the load.
    runTask(s.store.flush());
    const int writes = s.store.writesDone();
    Core::RowsLoader same = []() -> QCoro::Task<Core::Json> {
        co_return Core::Json::parse(R"([{"id":1}])");
    };
    runTask(Core::loadWithCache(s.store, u"clientes:t1"_s, same));
    runTask(s.store.flush());
    EXPECT_EQ(s.store.writesDone(), writes);

    // The counterpart: changed rows raise the counter by exactly one, which shows that the counter
    // does move when the entry changes.
    Core::RowsLoader changed = []() -> QCoro::Task<Core::Json> {
        co_return Core::Json::parse(R"([{"id":2}])");
    };
    runTask(Core::loadWithCache(s.store, u"clientes:t1"_s, changed));
    runTask(s.store.flush());
    EXPECT_EQ(s.store.writesDone(), writes + 1);
    EXPECT_EQ(s.kept(), u"[{\"id\":2}]"_s);
}

struct FailureCase
{
    const char *name;
    std::function<void()> thrower;
    bool servesKeptCopy; // otherwise the failure is passed on
};

// Only "no answer" lets the kept copy stand in; an answer that says no is passed on, and the copy
// stays.
TEST(LoadWithCache, ServesTheKeptCopyOnlyWhenTheBackendDidNotAnswer)
{
    // The two AuthError cases differ in their status and in the last argument, and fall on
    // opposite sides. The plain std::runtime_error stands for a failure of no known kind, and it
    // is treated like a missing answer.
    const FailureCase cases[] = {
        {"network failure", [] { throw Core::NetworkError(u"Connection refused"_s); }, true},
        {"auth service unreachable", [] { throw Core::AuthError(u"down"_s, 503, {}, true); }, true},
        {"some other failure", [] { throw std::runtime_error("odd"); }, true},
        {"backend refusal",
         [] { throw Core::BackendError(u"PGRST202"_s, u"Could not find the function"_s); }, false},
        {"auth refusal",
         [] {
             throw Core::AuthError(u"Invalid login credentials"_s, 400, u"invalid_credentials"_s);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            Store s;
            s.keep(R"([{"id":1}])");
            if (c.servesKeptCopy) {
                EXPECT_EQ(
                    runTask(Core::loadWithCache(s.store, u"clientes:t1"_s, failingWith(c.thrower)))
                        .dump(),
                    R"([{"id":1}])");
            } else {
                EXPECT_ANY_THROW(runTask(
                    Core::loadWithCache(s.store, u"clientes:t1"_s, failingWith(c.thrower))));
            }
            // Checked after both outcomes: neither serving the copy nor passing the failure on may
            // alter it.
            EXPECT_EQ(s.kept(), u"[{\"id\":1}]"_s);
        }
        {
            Store s; // nothing kept: the failure itself comes back
            EXPECT_ANY_THROW(
                runTask(Core::loadWithCache(s.store, u"clientes:t1"_s, failingWith(c.thrower))));
            EXPECT_FALSE(s.kept());
        }
    }
}

TEST(LoadWithCache, NoNetworkAndNothingKeptFailsWithTheNetworkFailure)
{
    Store s;
    EXPECT_THROW(runTask(Core::loadWithCache(s.store, u"clientes:t1"_s, failingWith([] {
                                                 throw Core::NetworkError(u"refused"_s);
                                             }))),
                 Core::NetworkError);
    s.keep("{broken");
    // An unreadable copy counts as none.
    EXPECT_THROW(runTask(Core::loadWithCache(s.store, u"clientes:t1"_s, failingWith([] {
                                                 throw Core::NetworkError(u"refused"_s);
                                             }))),
                 Core::NetworkError);
}

// A loader slower than the limit: the kept copy comes back at the limit, and the late rows never
// replace it.
TEST(LoadWithCache, ASlowLoaderGivesTheKeptCopyAndItsLateRowsAreDropped)
{
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "a copy is kept" : "no copy is kept");
        Store s;
        if (kept)
            s.keep(R"([{"id":"kept"}])");
        // Time moves only through advance, so the order of limit and answer does not depend on the
        // speed of the machine.
        TestSupport::FakeClock clock;
        bool finished = false;
        // The load may return while this coroutine still sleeps, so slow, finished and clock must
        // outlive it; the wait for finished below ensures that.
        Core::RowsLoader slow = [&finished, &clock]() -> QCoro::Task<Core::Json> {
            co_await TestSupport::sleepOn(clock, 300ms); // the backend answers late
            finished = true;
            co_return Core::Json::parse(R"([{"id":"late"}])");
        };
        auto loading = Core::loadWithCache(s.store, u"clientes:t1"_s, slow, 30ms, clock);
        // One timer is the 30 ms limit, the other the loader's 300 ms sleep. Advancing before both
        // are set would start the missing one from a later time and upset the sums below.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return clock.pendingTimers() == 2; }));
        clock.advance(30ms);
        if (kept) {
            EXPECT_EQ(runTask(std::move(loading)).dump(), R"([{"id":"kept"}])");
        } else
            EXPECT_THROW(runTask(std::move(loading)), Core::TimeoutError);
        // Still false at 30 ms, so the result came from the limit and not from the loader.
        EXPECT_FALSE(finished);

        // 30 + 270 = 300 ms, the moment the loader's sleep ends.
        clock.advance(270ms);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return finished; }));
        runTask(s.store.flush()); // a late write would be on disk now
        // With no copy kept the entry must stay absent: late rows are not stored even where they
        // would replace nothing.
        EXPECT_EQ(s.kept(), kept ? std::optional<QString>(u"[{\"id\":\"kept\"}]"_s) : std::nullopt);
    }
}

} // namespace

namespace {

// A store whose folder turns into a plain file after loading: every later write fails.
TEST(LoadWithCache, FreshRowsAreTheAnswerEvenWhenKeepingTheirCopyFails)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"datos"_s);
    Core::LocalStore store(folder + u"/store.json"_s);
    runTask(store.load());
    // The folder gives way to a file of the same name, so store.json has no directory to be
    // written into.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Core::RowsLoader loader = []() -> QCoro::Task<Core::Json> {
        co_return Core::Json::parse(R"([{"id":1}])");
    };
    // The rows were fetched, so a failed write of their copy must not reach the caller as an
    // exception.
    const Core::Json rows = runTask(Core::loadWithCache(store, u"clientes:t1"_s, loader));
    EXPECT_EQ(rows.dump(), R"([{"id":1}])");
}

} // namespace
