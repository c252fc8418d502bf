#include "core/backend/transport.h"
#include "core/errors/failures.h"

#include "scriptedserver.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace Backend;
using namespace Qt::StringLiterals;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

HttpRequest requestTo(const TestSupport::ScriptedServer &server, const char *method, QByteArray body)
{
    HttpRequest r;
    r.method = method;
    r.url = QUrl(server.url().toString() + u"/rest/v1/rpc/registrar_venta"_s);
    r.setHeader("Content-Type", "application/json");
    r.body = std::move(body);
    return r;
}

// The HTTP stack re-sends a request by itself when the connection closes before the status line. For a
// write that would apply a sale or spend a refresh token twice: the caller must get the failure instead.
TEST(NetworkTransport, AWriteIsSentOnceWhenTheConnectionClosesBeforeTheAnswer)
{
    for (const char *method : {"POST", "PATCH", "PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        ScriptedReply closed;
        closed.closeWithoutReply = true;
        TestSupport::ScriptedServer server({closed, ScriptedReply::json(200, "{}"), ScriptedReply::json(200, "{}")});
        NetworkTransport transport;

        EXPECT_THROW(runTask(transport.send(requestTo(server, method, R"({"p_total":10})"))), Core::NetworkError);

        TestSupport::spin(std::chrono::milliseconds(100)); // a re-send would arrive meanwhile
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].body, R"({"p_total":10})");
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
    ScriptedReply expired = ScriptedReply::json(401, R"({"code":"PGRST303","message":"JWT expired"})");
    expired.headers.emplace_back("WWW-Authenticate",
                                 R"(Bearer error="invalid_token", error_description="JWT expired")");
    TestSupport::ScriptedServer server(expired);
    NetworkTransport transport;
    const HttpResponse response = runTask(transport.send(requestTo(server, "POST", "{}")));
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.body, R"({"code":"PGRST303","message":"JWT expired"})");
}

} // namespace
