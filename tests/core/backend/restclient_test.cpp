/*
 * Sends calls through the backend client to a scripted HTTP server and checks both ends: the
 * request the server recorded and the value or exception the caller got. A test queues its
 * replies, or sets a handler that computes them, before it runs the call; queued replies are used
 * up in order. Time limits run on the fixture's fake clock, so a time-out happens when the test
 * advances it, after waiting for the request to arrive. The paging tests also compare the sequence
 * of requests, which shows where reading stopped.
 */
#include "core/async/withtimeout.h"
#include "core/backend/fetchallpages.h"
#include "core/backend/functionerror.h"
#include "core/errors/failures.h"

#include "clientfixture.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

using namespace Backend;
using namespace BackendTests;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

// The credentials are added in one place: the public key as apikey and, with nobody signed in, as
// bearer.
TEST(RestClient, SendsTheKeyAndTheEncodedQueryAsBuilt)
{
    ClientFixture f;
    f.server.enqueue(ScriptedReply::json(200, "[]"));
    Query q = f.backend->from(u"clientes"_s);
    // The values are picked for their awkward characters. The plus must become %2B, since a bare +
    // in a query is commonly read as a space. The quote inside the list value is first escaped
    // with a backslash within its own quotes, and the result is then percent-encoded: a"b ends up
    // as %22a%5C%22b%22.
    q.select(u"id"_s).eq(u"telefono"_s, u"+52 1"_s).in(u"id"_s, QStringList{u"a\"b"_s});
    runTask(f.backend->run(q));
    ASSERT_EQ(f.server.requests().size(), 1u);
    const auto &r = f.server.requests()[0];
    EXPECT_EQ(r.path, "/rest/v1/clientes");
    EXPECT_EQ(r.query, "select=id&telefono=eq.%2B52%201&id=in.(%22a%5C%22b%22)");
    EXPECT_EQ(r.queryValue(u"telefono"_s), u"eq.+52 1"_s);
    EXPECT_EQ(r.header("apikey"), "anon-key");
    EXPECT_EQ(r.header("authorization"), "Bearer anon-key");
}

// Key order and the difference between 5 and 5.0 reach the caller as the backend sent them.
TEST(RestClient, DecodesTheReplyAsTheJsonItIs)
{
    ClientFixture f;
    f.server.enqueue(ScriptedReply::json(200, R"({"z":1,"a":5.0,"m":5})"));
    const Core::Json result =
        runTask(f.backend->rpc(u"resumen"_s, Core::Json{{"p_tenant_id", "t"}}));
    // Compared as text: as Json values, 5 and 5.0 would count as equal and the difference would go
    // unnoticed.
    EXPECT_EQ(result.dump(), R"({"z":1,"a":5.0,"m":5})");
    EXPECT_EQ(f.server.requests()[0].path, "/rest/v1/rpc/resumen");
    EXPECT_EQ(f.server.requests()[0].body, R"({"p_tenant_id":"t"})");

    // A 204 has no body to parse; the caller gets null, not a decoding failure.
    f.server.enqueue({204, {}, {}});
    EXPECT_TRUE(runTask(f.backend->rpc(u"vacia"_s)).is_null());
}

struct ShapeCase
{
    const char *name;
    const char *body;
    bool fails;
    // Expected result as dump() writes it; not read when fails is set.
    const char *result;
};

// The server answers 200 with an array in each case, so the null, the bare row and the PGRST116
// error are made on the client's side from the number of rows.
TEST(RestClient, MaybeSingleGivesNullOneRowOrPGRST116)
{
    const ShapeCase cases[] = {
        {"none", "[]", false, "null"},
        {"one", R"([{"id":1}])", false, R"({"id":1})"},
        {"several", R"([{"id":1},{"id":2}])", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        f.server.enqueue(ScriptedReply::json(200, c.body));
        Query q(u"turnos"_s);
        q.eq(u"abierto"_s, true).maybeSingle();
        if (c.fails) {
            try {
                runTask(f.backend->run(q));
                ADD_FAILURE() << "no failure";
            } catch (const Core::BackendError &e) {
                EXPECT_EQ(e.code(), u"PGRST116"_s);
            }
        } else {
            EXPECT_EQ(runTask(f.backend->run(q)).dump(), c.result);
        }
    }
}

// Which exception type a case must end in: BackendError for an answered refusal, NetworkError for
// no usable answer.
enum class Expect { Backend, Network };

struct TransportCase
{
    const char *name;
    ScriptedReply reply;
    Expect expect;
};

// What reaches the caller when the backend answers no, answers something transient, or never
// answers.
TEST(RestClient, TellsAnAnsweredRefusalFromNoAnswer)
{
    // A code in the body does not decide the matter: both the 409 and the 503 carry one, yet the
    // 503 counts as no answer. A 200 is no proof of an answer either, as the HTML page shows;
    // something between client and backend may have sent it.
    const TransportCase cases[] = {
        {"refusal",
         ScriptedReply::json(409, R"({"code":"23503","message":"fk","details":null,"hint":null})"),
         Expect::Backend},
        {"service unavailable",
         ScriptedReply::json(503, R"({"code":"PGRST001","message":"db down"})"), Expect::Network},
        {"non-JSON success body", {200, {}, "<html>portal</html>"}, Expect::Network},
        {"connection closed without a reply", {200, {}, {}, {}, true}, Expect::Network},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        f.server.enqueue(c.reply);
        try {
            runTask(f.backend->run(Query(u"ventas"_s)));
            // Without this line a call that returned normally would pass the test, as neither
            // handler would run.
            ADD_FAILURE() << "no failure";
        } catch (const Core::BackendError &e) {
            EXPECT_EQ(c.expect, Expect::Backend) << e.what();
            EXPECT_EQ(e.code(), u"23503"_s);
            EXPECT_FALSE(Core::isNoAnswer(e));
        } catch (const Core::NetworkError &e) {
            EXPECT_EQ(c.expect, Expect::Network) << e.what();
            EXPECT_TRUE(Core::isNoAnswer(e));
        }
    }
}

TEST(RestClient, ARefusedConnectionIsANetworkFailure)
{
    TestSupport::FakeClock clock;
    QTemporaryDir dir;
    // Store and clock are declared before the client and so destroyed after it; keep that order,
    // as the client is handed both.
    Core::LocalStore store(dir.filePath(u"s.json"_s));
    BackendClient backend({closedPortUrl(), u"k"_s}, store, clock, nullptr,
                          ClientFixture::quietOptions());
    EXPECT_THROW(runTask(backend.run(Query(u"ventas"_s))), Core::NetworkError);
}

// A late reply must not be waited for past the limit; the caller gets the time-out at once and the
// late result goes nowhere.
TEST(WithTimeout, GivesUpAtTheLimitAndDropsTheLateReply)
{
    ClientFixture f;
    f.server.enqueue({200, {{"Content-Type", "application/json"}}, "[1]", 50ms});
    // Storing the AbortableTask as a plain QCoro::Task takes away the means to abort it. The
    // time-out then ends the wait alone, and the request stays in flight until its reply comes.
    QCoro::Task<Core::Json> slow = f.backend->run(Query(u"ventas"_s)); // plain: not given up
    auto limited = withTimeout(std::move(slow), 50ms, f.clock);
    // Moving the clock before the request has arrived could end the wait with nothing sent, and no
    // late reply would be tested.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.server.requests().size() == 1; }));
    f.clock.advance(50ms);
    try {
        runTask(std::move(limited));
        ADD_FAILURE() << "no time-out";
    } catch (const Core::TimeoutError &e) {
        EXPECT_EQ(e.limit(), 50ms);
        EXPECT_TRUE(Core::isNoAnswer(e));
    }
    EXPECT_EQ(f.server.answered(), 0);
    // The late reply reaches a finished wait: nothing may touch freed state.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.backend->requestsInFlight() == 0; }, 3s));
    TestSupport::settle();
}

// A backend call whose limit runs out is given up: its request is aborted, so the connection is
// freed at once and the answer the server would still send is never read.
TEST(WithTimeout, AGivenUpCallAbortsItsRequest)
{
    // The function type must return AbortableTask: a plain QCoro::Task here would convert the
    // result and lose the abort, as in the test above.
    const std::vector<
        std::pair<const char *, std::function<AbortableTask<Core::Json>(BackendClient &)>>>
        calls = {
            {"a sale",
             [](BackendClient &b) {
                 return b.rpc(u"registrar_venta"_s, {{"p_venta", 1}});
             }},
            {"a read", [](BackendClient &b) { return b.run(Query(u"productos"_s)); }},
        };
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        ClientFixture f;
        ScriptedReply stalled = ScriptedReply::json(200, "[1]");
        stalled.delay = std::chrono::hours(1); // held back for longer than the test
        f.server.enqueue(stalled);
        auto calling = withTimeout(call(*f.backend), 50ms, f.clock);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return f.server.requests().size() == 1; }));
        f.clock.advance(50ms);
        EXPECT_THROW(runTask(std::move(calling)), Core::TimeoutError);
        // The reply is held back for an hour, so a connection that closes within the wait was
        // closed by the abort and not by an answer.
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return f.server.openConnections() == 0 && f.backend->requestsInFlight() == 0; }));
        // Still one request: the call was not sent again after the time-out.
        EXPECT_EQ(f.server.requests().size(), 1u);
        EXPECT_EQ(f.server.answered(), 0);
    }
}

// A request given up before it was sent (its call still waited for something else) never reaches
// the network; an open one ends for its caller as "no answer".
TEST(RequestAbort, EndsOpenRequestsAndKeepsLaterOnesOffTheNetwork)
{
    ScriptedReply stalled = ScriptedReply::json(200, "{}");
    stalled.delay = std::chrono::hours(1);
    TestSupport::ScriptedServer server(stalled);
    NetworkTransport transport;
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(server.url().toString() + u"/rest/v1/rpc/registrar_venta"_s);
    // Copies of the request share this object through the pointer, so aborting through the test's
    // copy reaches the one already handed to send().
    request.abort = std::make_shared<RequestAbort>();

    auto open = transport.send(request);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requests().size() == 1; }));
    request.abort->abort();
    EXPECT_THROW(runTask(std::move(open)), Core::NetworkError);
    EXPECT_EQ(transport.inFlight(), 0);

    // The same request again, its abort already fired: it has to fail before anything is sent.
    EXPECT_THROW(runTask(transport.send(request)), Core::NetworkError);
    // A request sent after it is answered; one that had slipped out would have come before it.
    server.setHandler(
        [](const TestSupport::RecordedRequest &) { return ScriptedReply::json(200, "{}"); });
    // The marker has no abort of its own, so the fired one does not touch it.
    HttpRequest marker;
    marker.url = QUrl(server.url().toString() + u"/rest/v1/productos"_s);
    runTask(transport.send(marker));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].path, "/rest/v1/productos");
}

TEST(WithTimeout, PassesResultsAndFailuresThroughWithinTheLimit)
{
    TestSupport::FakeClock clock;
    // A QCoro task starts at once, so this one is finished before withTimeout sees it. The
    // closures are temporaries that die before their coroutines do; that works because they
    // capture nothing, and a capture added here would dangle after the first suspension.
    auto quick = []() -> QCoro::Task<int> { co_return 7; }();
    EXPECT_EQ(runTask(withTimeout(std::move(quick), 100ms, clock)), 7);
    auto failing = []() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(0ms); // ends on the next turn
        throw Core::NetworkError(u"x"_s);
    }();
    EXPECT_THROW(runTask(withTimeout(std::move(failing), 100ms, clock)), Core::NetworkError);
    // Success and failure both have to take their limit's timer with them; one left behind would
    // show up here.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

struct PagesCase
{
    int rows;
    // Expected offset of each request, in order; its length is the expected number of requests.
    std::vector<QString> offsets;
};

// Pages of 500 by offset until a short page: 0 rows = one request, exactly 500 = two, 1,234 =
// three.
TEST(FetchAllPages, ReadsPagesOf500UntilAShortPage)
{
    const PagesCase cases[] = {
        {0, {u"0"_s}}, {500, {u"0"_s, u"500"_s}}, {1234, {u"0"_s, u"500"_s, u"1000"_s}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        ClientFixture f;
        // Plays the table: serves ids from offset up to offset + limit, cut at the row count. For
        // 1,234 rows, offset 1000 gives ids 1000 to 1233, which is 234 rows, a short page that
        // ends the read. For 500 rows, offset 500 gives an empty page.
        f.server.setHandler([&](const TestSupport::RecordedRequest &r) {
            const int offset = r.queryValue(u"offset"_s).toInt();
            const int limit = r.queryValue(u"limit"_s).toInt();
            Core::Json page = Core::Json::array();
            for (int i = offset; i < std::min(c.rows, offset + limit); ++i)
                page.push_back({{"id", i}});
            return ScriptedReply::json(200, QByteArray::fromStdString(page.dump()));
        });
        // The order belongs to the query: pages cut by offset fit together only if the rows keep
        // one order between requests.
        auto build = [] {
            Query q(u"clientes"_s);
            q.select(u"id"_s).order(u"id"_s);
            return q;
        };
        const Core::Json rows = runTask(fetchAllPages(*f.backend, build));
        ASSERT_EQ(int(rows.size()), c.rows);
        // Checks the ids one by one, since a skipped page and a repeated one could still add up to
        // the right count.
        for (int i = 0; i < c.rows; ++i)
            ASSERT_EQ(rows[i]["id"].get<int>(), i);
        std::vector<QString> offsets;
        for (const auto &r : f.server.requests()) {
            offsets.push_back(r.queryValue(u"offset"_s));
            EXPECT_EQ(r.queryValue(u"limit"_s), u"500"_s);
            EXPECT_EQ(r.queryValue(u"order"_s), u"id.asc.nullslast"_s);
        }
        EXPECT_EQ(offsets, c.offsets);
    }
}

// Pages of 500 that each start after the last key read: the first page has no key filter, every
// next one asks for keys greater than the last of the page before; exactly 500 rows = two requests.
TEST(FetchAllPagesByKey, EachPageStartsAfterTheLastKeyOfTheOneBefore)
{
    struct KeyCase
    {
        int rows;
        std::vector<QString> after; // the `id` filter of each request
    };
    // Zero-padded so that text order equals number order: k00999 sorts before k01000, whereas k999
    // would sort after k1000 and the "greater than" filter would skip rows.
    const auto key = [](int i) { return u"k"_s + QString::number(i).rightJustified(5, u'0'); };
    const KeyCase cases[] = {{0, {QString()}},
                             {500, {QString(), u"gt.k00499"_s}},
                             {1234, {QString(), u"gt.k00499"_s, u"gt.k00999"_s}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        ClientFixture f;
        f.server.setHandler([&](const TestSupport::RecordedRequest &r) {
            // Cuts off the "gt." prefix: gt.k00499 becomes k00499. The first request has no id
            // filter, which leaves an empty string that sorts before all keys, so reading starts
            // at the first row.
            const QString after = r.queryValue(u"id"_s).mid(3);
            const int limit = r.queryValue(u"limit"_s).toInt();
            Core::Json page = Core::Json::array();
            // With 1,234 rows and k00999 as the last key, rows 1000 to 1233 remain; 234 is below
            // the limit of 500 and the read ends.
            for (int i = 0; i < c.rows && int(page.size()) < limit; ++i)
                if (key(i) > after)
                    page.push_back({{"id", key(i).toStdString()}});
            return ScriptedReply::json(200, QByteArray::fromStdString(page.dump()));
        });
        // Unlike the offset test, the query names no order. The id order checked below is added by
        // fetchAllPagesByKey, while the tenant_id filter set here must survive on every page.
        auto build = [] {
            Query q(u"productos"_s);
            q.select(u"id"_s).eq(u"tenant_id"_s, u"t1"_s);
            return q;
        };
        const Core::Json rows = runTask(fetchAllPagesByKey(*f.backend, build));
        ASSERT_EQ(int(rows.size()), c.rows);
        for (int i = 0; i < c.rows; ++i)
            ASSERT_EQ(rows[i]["id"].get<std::string>(), key(i).toStdString());
        std::vector<QString> after;
        for (const auto &r : f.server.requests()) {
            after.push_back(r.queryValue(u"id"_s));
            EXPECT_FALSE(r.hasQueryKey(u"offset"_s));
            EXPECT_EQ(r.queryValue(u"limit"_s), u"500"_s);
            EXPECT_EQ(r.queryValue(u"order"_s), u"id.asc.nullslast"_s);
            EXPECT_EQ(r.queryValue(u"tenant_id"_s), u"eq.t1"_s);
        }
        EXPECT_EQ(after, c.after);
    }
}

// A full page whose last row has no key cannot say where the next page starts: the read fails
// rather than starting over from the first row.
TEST(FetchAllPagesByKey, AFullPageWithoutTheKeyFailsTheRead)
{
    ClientFixture f;
    QByteArray full = "[";
    // Exactly 500 rows make the page full, so a next one is due; rows 0 to 498 have an id and row
    // 499, where the next page would start, has none.
    for (int i = 0; i < 500; ++i)
        full += (i ? "," : "") + QByteArray(i == 499 ? "{\"nombre\":\"x\"}" : "{\"id\":1}");
    full += "]";
    f.server.enqueue(ScriptedReply::json(200, full));
    auto build = [] { return Query(u"clientes"_s); };
    EXPECT_THROW(runTask(fetchAllPagesByKey(*f.backend, build)), Core::NetworkError);
    // The failure comes before a second request is made.
    EXPECT_EQ(f.server.requests().size(), 1u);
}

TEST(FetchAllPages, AFailingPageFailsTheWholeRead)
{
    ClientFixture f;
    QByteArray full = "[";
    for (int i = 0; i < 500; ++i)
        full += (i ? ",{\"id\":" : "{\"id\":") + QByteArray::number(i) + "}";
    full += "]";
    f.server.enqueue(ScriptedReply::json(200, full));
    // The full first page forces this second request. Its failure must surface as an exception,
    // not as the 500 rows already read passed off as the whole table.
    f.server.enqueue({503, {}, {}});
    auto build = [] { return Query(u"clientes"_s); };
    EXPECT_THROW(runTask(fetchAllPages(*f.backend, build)), Core::NetworkError);
}

TEST(Functions, ANon2xxReplyCarriesStatusAndDecodedBody)
{
    ClientFixture f;
    f.server.enqueue(ScriptedReply::json(200, R"({"ok":true})"));
    const FunctionReply ok = runTask(
        f.backend->functions().invoke(u"codigo-verificacion"_s, Core::Json{{"correo", "a@b"}}));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body.dump(), R"({"ok":true})");
    EXPECT_EQ(f.server.requests()[0].method, "POST");
    EXPECT_EQ(f.server.requests()[0].path, "/functions/v1/codigo-verificacion");
    EXPECT_EQ(f.server.requests()[0].body, R"({"correo":"a@b"})");

    // The code and text come from the error object inside the body, while the whole decoded body
    // stays readable through body().
    f.server.enqueue(
        ScriptedReply::json(429, R"({"error":{"code":"limite","message":"Espera un minuto."}})"));
    try {
        runTask(f.backend->functions().invoke(u"usuarios"_s));
        ADD_FAILURE() << "no failure";
    } catch (const FunctionError &e) {
        EXPECT_EQ(e.status(), 429);
        EXPECT_EQ(e.code(), u"limite"_s);
        EXPECT_EQ(e.text(), u"Espera un minuto."_s);
        EXPECT_EQ(e.body()["error"]["code"], "limite");
    }
    // The platform's own failure arrives differently: its code is in a header and its body is not
    // JSON. The body is then kept as a JSON string. A 503 here is a FunctionError with its status,
    // whereas a 503 to a table read is a NetworkError.
    f.server.enqueue({503, {{"sb-error-code", "BOOT_ERROR"}}, "boot failed"});
    try {
        runTask(f.backend->functions().invoke(u"usuarios"_s));
        ADD_FAILURE() << "no failure";
    } catch (const FunctionError &e) {
        EXPECT_EQ(e.status(), 503);
        EXPECT_EQ(e.platformError(), u"BOOT_ERROR"_s);
        EXPECT_EQ(e.body(), Core::Json("boot failed"));
    }
}

// The requests are checked by position, 0 for the upload, 1 for the list and so on, so an
// operation added in between shifts the indexes after it.
TEST(Storage, SendsEachOperationAsTheServiceExpects)
{
    ClientFixture f;
    StorageBucket bucket = f.backend->storage().from(u"fotos-catalogo"_s);
    f.server.enqueue(ScriptedReply::json(200, R"({"Key":"fotos-catalogo/t1/a b+.jpg"})"));
    // The name is encoded segment by segment: the slash stays, the space becomes %20 and the plus
    // %2B. The three options turn into the cache-control, content-type and x-upsert headers
    // checked below.
    runTask(bucket.upload(u"t1/a b+.jpg"_s, "JPEG", {600, u"image/jpeg"_s, true}));
    const auto &up = f.server.requests()[0];
    EXPECT_EQ(up.method, "POST");
    EXPECT_EQ(up.path, "/storage/v1/object/fotos-catalogo/t1/a%20b%2B.jpg");
    EXPECT_EQ(up.header("cache-control"), "max-age=600");
    EXPECT_EQ(up.header("content-type"), "image/jpeg");
    EXPECT_EQ(up.header("x-upsert"), "true");
    EXPECT_EQ(up.body, "JPEG");

    f.server.enqueue(
        ScriptedReply::json(200, R"([{"name":"a.jpg","id":"1"},{"name":"b.jpg","id":"2"}])"));
    EXPECT_EQ(runTask(bucket.list(u"t1/"_s)), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
    EXPECT_EQ(f.server.requests()[1].path, "/storage/v1/object/list/fotos-catalogo");
    EXPECT_EQ(
        f.server.requests()[1].body,
        R"({"prefix":"t1/","limit":100,"offset":0,"sortBy":{"column":"name","order":"asc"}})");

    f.server.enqueue(ScriptedReply::json(200, R"([{"name":"t1/a.jpg"}])"));
    // Two paths are asked for and the server names one as removed; the result is what the server
    // reported, and the absent one is not an error.
    EXPECT_EQ(runTask(bucket.remove({u"t1/a.jpg"_s, u"t1/zz.jpg"_s})), QStringList{u"t1/a.jpg"_s});
    EXPECT_EQ(f.server.requests()[2].method, "DELETE");
    EXPECT_EQ(f.server.requests()[2].body, R"({"prefixes":["t1/a.jpg","t1/zz.jpg"]})");

    f.server.enqueue(ScriptedReply::json(200, R"({"message":"Successfully moved"})"));
    runTask(bucket.move(u"t1/b.jpg"_s, u"t1/c.jpg"_s));
    EXPECT_EQ(f.server.requests()[3].path, "/storage/v1/object/move");
    EXPECT_EQ(
        f.server.requests()[3].body,
        R"({"bucketId":"fotos-catalogo","sourceKey":"t1/b.jpg","destinationKey":"t1/c.jpg"})");

    // The body is handed over as raw bytes; it is not JSON and must not be decoded.
    f.server.enqueue({200, {{"Content-Type", "image/jpeg"}}, "BYTES"});
    EXPECT_EQ(runTask(bucket.download(u"t1/c.jpg"_s)), "BYTES");

    // The HTTP status is 400 but the body says 404, and httpStatus() must give the body's figure.
    // Likewise code() comes from "code", not from "error".
    f.server.enqueue(ScriptedReply::json(
        400,
        R"({"statusCode":"404","code":"NoSuchKey","error":"not_found","message":"Object not found"})"));
    try {
        runTask(bucket.download(u"t1/none.jpg"_s));
        ADD_FAILURE() << "no failure";
    } catch (const Core::BackendError &e) {
        EXPECT_EQ(e.code(), u"NoSuchKey"_s);
        EXPECT_EQ(e.httpStatus(), 404);
    }
}

// Calls the encoder directly, with no server involved. A segment that is "..", "." or empty is
// refused, and so is an empty path. The refusal is an exception, so no altered path is returned
// that could name another object.
TEST(Storage, RefusesPathsThatLeaveTheirFolder)
{
    for (const char *bad : {"../x.jpg", "t1/../../x", "t1//x", "t1/./x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(detail::encodeObjectPath(QString::fromUtf8(bad)), Core::PlainMessage);
    }
}

} // namespace
