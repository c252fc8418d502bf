#include "core/errors/failures.h"

#include "clientfixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace Backend;
using namespace BackendTests;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;
using TestSupport::ScriptedReply;
using TestSupport::waitUntil;

namespace {

struct StalledCall
{
    const char *name;
    std::function<QCoro::Task<>(BackendClient &)> call;
    std::chrono::milliseconds limit; // what the call should end at
};

const std::chrono::milliseconds kDefault = Backend::BackendSettings().callLimit;

// A server that took the request and never answers must not hold a call (nor its connection) past
// its limit, whichever sub-client sent it, and a limit the call names replaces the default.
TEST(CallLimit, AStalledCallEndsAtItsLimitAndFreesItsConnection)
{
    const StalledCall cases[] = {
        {"a read", [](BackendClient &b) -> QCoro::Task<> { co_await b.run(Query(u"productos"_s)); },
         kDefault},
        {"a read with a limit of its own",
         [](BackendClient &b) -> QCoro::Task<> { co_await b.run(Query(u"productos"_s), 40s); },
         40s},
        {"a database function",
         [](BackendClient &b) -> QCoro::Task<> {
             Core::Json params = {{"p_monto", 10}};
             co_await b.rpc(u"abonar_cliente"_s, std::move(params));
         },
         kDefault},
        {"a photo upload",
         [](BackendClient &b) -> QCoro::Task<> {
             co_await b.storage().from(u"fotos-catalogo"_s).upload(u"t1/a.jpg"_s, "JPEG");
         },
         kDefault},
        {"a photo download with a limit of its own",
         [](BackendClient &b) -> QCoro::Task<> {
             co_await b.storage().from(u"fotos-catalogo"_s, 40s).download(u"t1/a.jpg"_s);
         },
         40s},
        {"an edge function",
         [](BackendClient &b) -> QCoro::Task<> {
             co_await b.functions().invoke(u"codigo-verificacion"_s);
         },
         kDefault},
        {"an edge function with a limit of its own",
         [](BackendClient &b) -> QCoro::Task<> {
             co_await b.functions().invoke(u"codigo-verificacion"_s, Core::Json::object(), 40s);
         },
         40s},
    };
    for (const StalledCall &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        ScriptedReply stalled = ScriptedReply::json(200, "{}");
        stalled.delay = 1h; // held back for longer than the test
        f.server.enqueue(stalled);

        QCoro::Task<> calling = c.call(*f.backend);
        ASSERT_TRUE(waitUntil([&] { return f.server.requests().size() == 1; }));
        f.clock.advance(c.limit - 1ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(calling.isReady()) << "ended before its limit";

        f.clock.advance(1ms);
        try {
            runTask(std::move(calling), 5s);
            ADD_FAILURE() << "no time-out";
        } catch (const Core::TimeoutError &e) {
            EXPECT_EQ(e.limit(), c.limit);
        }
        EXPECT_TRUE(waitUntil(
            [&] { return f.server.openConnections() == 0 && f.backend->requestsInFlight() == 0; }));
        EXPECT_EQ(f.server.answered(), 0);
    }
}

// The limit is a total: a call that gets its answer in time is not touched by the timer it leaves
// behind, and a later call starts a limit of its own.
TEST(CallLimit, AnAnswerInTimeLeavesNoTimerBehind)
{
    ClientFixture f;
    f.server.enqueue(ScriptedReply::json(200, "[1]"));
    f.server.enqueue(ScriptedReply::json(200, "[2]"));
    EXPECT_EQ(runTask(f.backend->run(Query(u"ventas"_s))), Core::Json::parse("[1]"));
    EXPECT_EQ(f.clock.pendingTimers(), 0);
    f.clock.advance(kDefault);
    EXPECT_EQ(runTask(f.backend->run(Query(u"ventas"_s))), Core::Json::parse("[2]"));
}

} // namespace
