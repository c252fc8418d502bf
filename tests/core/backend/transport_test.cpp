#include "core/backend/transport.h"
#include "core/errors/failures.h"

#include "clientfixture.h"
#include "scriptedserver.h"
#include "support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Backend;
using namespace Qt::StringLiterals;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

HttpRequest requestTo(const TestSupport::ScriptedServer &server, const char *method,
                      QByteArray body)
{
    HttpRequest r;
    r.method = method;
    r.url = QUrl(server.url().toString() + u"/rest/v1/rpc/registrar_venta"_s);
    r.setHeader("Content-Type", "application/json");
    r.body = std::move(body);
    return r;
}

// The HTTP stack re-sends a request by itself when the connection closes before the status line.
// For a write that would apply a sale or spend a refresh token twice: the caller must get the
// failure instead.
TEST(NetworkTransport, AWriteIsSentOnceWhenTheConnectionClosesBeforeTheAnswer)
{
    for (const char *method : {"POST", "PATCH", "PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        ScriptedReply closed;
        closed.closeWithoutReply = true;
        TestSupport::ScriptedServer server(
            {closed, ScriptedReply::json(200, "{}"), ScriptedReply::json(200, "{}")});
        NetworkTransport transport;

        EXPECT_THROW(runTask(transport.send(requestTo(server, method, R"({"p_total":10})"))),
                     Core::NetworkError);

        // A re-send would come before a later request, which the next reply answers.
        runTask(transport.send(requestTo(server, "GET", {})));
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_EQ(server.requests()[0].body, R"({"p_total":10})");
        EXPECT_EQ(server.requests()[1].method, "GET");
    }
}

// Writes are streamed from their own body device: large and empty bodies arrive whole.
TEST(NetworkTransport, WriteBodiesOfAnySizeArriveWhole)
{
    QByteArray large(300 * 1024, 'x');
    for (const QByteArray &body : {QByteArray(), QByteArray("{}"), large}) {
        SCOPED_TRACE(body.size());
        TestSupport::ScriptedServer server(ScriptedReply::json(201, R"([{"id":1}])"));
        NetworkTransport transport;
        const HttpResponse response = runTask(transport.send(requestTo(server, "POST", body)));
        EXPECT_EQ(response.status, 201);
        EXPECT_EQ(response.body, R"([{"id":1}])");
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].body, body);
        EXPECT_EQ(server.requests()[0].header("content-length"), QByteArray::number(body.size()));
    }
}

// The REST interface's 401 names the Bearer scheme; the stack must still hand over status and body.
TEST(NetworkTransport, AnUnauthorizedAnswerKeepsItsStatusAndBody)
{
    ScriptedReply expired =
        ScriptedReply::json(401, R"({"code":"PGRST303","message":"JWT expired"})");
    expired.headers.emplace_back(
        "WWW-Authenticate", R"(Bearer error="invalid_token", error_description="JWT expired")");
    TestSupport::ScriptedServer server(expired);
    NetworkTransport transport;
    const HttpResponse response = runTask(transport.send(requestTo(server, "POST", "{}")));
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.body, R"({"code":"PGRST303","message":"JWT expired"})");
}

// How a caller's await of a request ended.
struct Ending
{
    bool done = false;
    std::exception_ptr error;
};

QCoro::Task<> recordEnding(QCoro::Task<> task, std::shared_ptr<Ending> ending)
{
    try {
        co_await task;
    } catch (...) {
        ending->error = std::current_exception();
    }
    ending->done = true;
}

struct InFlightCase
{
    const char *name;
    std::function<QCoro::Task<>(Backend::BackendClient *)> start;
    bool failsAsNetworkError; // else the caller gets no error (it handles the failure itself)
};

// A request whose answer has not come when the client goes ends then: its caller resumes and
// finishes (nothing is left waiting forever), while what it uses still exists.
TEST(BackendClientClosing, ARequestInFlightEndsForItsCaller)
{
    const std::vector<InFlightCase> cases = {
        {"a read",
         [](Backend::BackendClient *b) -> QCoro::Task<> {
             co_await b->run(b->from(u"productos"_s).select(u"*"_s));
         },
         true},
        {"a write",
         [](Backend::BackendClient *b) -> QCoro::Task<> { co_await b->rpc(u"registrar_venta"_s); },
         true},
        // The service's answer is awaited under a limit that has not run out; the session still
        // ends.
        {"a sign-out",
         [](Backend::BackendClient *b) -> QCoro::Task<> { co_await b->auth().signOut(); }, false},
    };
    for (const InFlightCase &c : cases) {
        SCOPED_TRACE(c.name);
        BackendTests::ClientFixture f;
        f.server.enqueue(
            ScriptedReply::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":3600,)"
                                     R"("token_type":"bearer","user":{"id":"u1"}})"));
        runTask(f.backend->auth().signInWithPassword(u"ana@tienda.mx"_s, u"secreta123"_s));
        ScriptedReply never = ScriptedReply::json(200, "{}");
        never.delay = std::chrono::hours(1); // held back for longer than the test
        f.server.enqueue(never);

        auto ending = std::make_shared<Ending>();
        auto started = c.start(f.backend.get());
        recordEnding(std::move(started), ending);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return f.server.requests().size() == 2; }));
        ASSERT_EQ(f.backend->requestsInFlight(), 1);
        EXPECT_FALSE(ending->done);

        const QString sessionKey = f.sessionKey();
        f.backend.reset();
        if (c.failsAsNetworkError) {
            // Before the client is gone, so the caller never runs on after it.
            ASSERT_TRUE(ending->done);
            ASSERT_TRUE(ending->error);
            EXPECT_THROW(std::rethrow_exception(ending->error), Core::NetworkError);
        } else {
            ASSERT_TRUE(TestSupport::waitUntil([&] { return ending->done; }));
            EXPECT_FALSE(ending->error);
            EXPECT_FALSE(f.store.contains(sessionKey));
        }
    }
}

} // namespace
