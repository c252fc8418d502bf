// The gateway under hostile input: every attack is answered or cut off, and another business's
// ordinary request is still served while it runs.
#include "rawclient.h"
#include "standinfixture.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <thread>

using namespace StandInTests;
using namespace std::chrono_literals;

namespace {

// Taking a QByteArray lets callers pass a plain literal, as in repeat("[", 60).
QByteArray repeat(const QByteArray &part, int times)
{
    return part.repeated(times);
}

// Builds requests as raw bytes, because many of these tests need heads, lengths or chunks that an
// ordinary HTTP client would not send. The helpers are static and open new connections by port, so
// they can also be used from worker threads.
class HostileTest : public StandInTest
{
protected:
    static quint16 port() { return quint16(QUrl(gateway().baseUrl()).port()); }
    static QString admin() { return tokenFor("admin.a@prueba.test"); }

    // `extra` must consist of whole header lines, each with its own CRLF, because the final CRLF
    // here is the blank line that ends the head. With an empty token the Authorization line is
    // still sent, without a value after Bearer.
    static QByteArray head(const QByteArray &method, const QByteArray &target, const QString &token,
                           const QByteArray &extra = {})
    {
        return method + ' ' + target +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + http().key().toUtf8() +
               "\r\nAuthorization: Bearer " + token.toUtf8() + "\r\n" + extra + "\r\n";
    }
    // The length is counted from the bytes of the body, so non-ASCII text is framed correctly.
    // `method` allows a PATCH with the same framing.
    static QByteArray post(const QByteArray &target, const QString &token, const QByteArray &body,
                           const QByteArray &method = "POST")
    {
        return head(method, target, token,
                    "Content-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n") +
               body;
    }

    // Business B reads its own products from another client address; the answer must be whole and
    // right.
    static void expectOtherBusinessServed()
    {
        const QByteArray request =
            head("GET", "/rest/v1/productos?select=id", tokenFor("admin.b@prueba.test"));
        // The separate source address keeps this request out of the per-address share that the
        // test's own connections use up. Checking the body as well as the status shows that
        // business B really got its own row.
        const RawResponse r = exchange(request, "127.0.0.2");
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_TRUE(r.body.contains(Ids::secretB)) << r.body.toStdString();
    }

    // Runs `attack` on `clients` threads, serves business B meanwhile, then waits for the
    // attackers.
    template <class Attack>
    static void expectServedDuring(int clients, Attack attack)
    {
        // Each thread gets its own copy of `attack` and its index. What the callable captures by
        // reference must live until the join below, which holds for callers because this function
        // returns after it.
        std::vector<std::thread> attackers;
        for (int i = 0; i < clients; ++i)
            attackers.emplace_back(attack, i);
        // Has to stand between starting and joining the threads, or it would measure an idle
        // gateway. It records failures without leaving this function, so the join is still
        // reached; destroying a joinable std::thread would end the program.
        expectOtherBusinessServed();
        // Joining blocks, so it is handed to offThread like the blocking socket calls. offThread
        // passes on the callable's result, and the 0 merely gives it one.
        offThread([&] {
            for (auto &t : attackers)
                t.join();
            return 0;
        });
    }

    // Sends `request` on a fresh connection and reads one answer.
    static RawResponse exchange(const QByteArray &request, const char *from = "127.0.0.1")
    {
        // The client is local to the lambda, so the connection ends with the call and no state
        // carries over to the next exchange.
        return offThread([&] {
            RawClient c(port(), from);
            c.send(request);
            return c.read();
        });
    }

    // Other limits for the length of one test.
    struct LimitsGuard
    {
        // The current limits are copied before the new ones are set. A test may call setHttpLimits
        // again while the guard lives, and the destructor still returns to the limits from before
        // the guard.
        explicit LimitsGuard(const StandIn::HttpLimits &l) : saved(gateway().httpLimits())
        {
            gateway().setHttpLimits(l);
        }
        ~LimitsGuard() { gateway().setHttpLimits(saved); }
        StandIn::HttpLimits saved;
    };
};

TEST_F(HostileTest, DeeplyNestedJsonIsRefusedWith400InEachServicesShape)
{
    // Two million bytes in all, so the nesting itself is the test: a parser that recurses once per
    // level would need a million stack frames.
    const QByteArray deep = repeat("[", 1000000) + repeat("]", 1000000);
    const QByteArray deepObject = "{\"p_x\":" + deep + "}";
    struct Case
    {
        const char *what;
        QByteArray request;
        // The field that carries the error differs by service: "code" for REST, "error_code" for
        // auth and "error" for the edge function, whose value is a sentence instead of a code.
        const char *key;
        const char *value;
    };
    const Case cases[] = {
        {"insert", post("/rest/v1/productos", admin(), deep), "code", "PGRST102"},
        {"patch",
         post("/rest/v1/productos?id=eq." + QByteArray(Ids::coffeeA), admin(),
              "{\"atributos\":" + deep + "}", "PATCH"),
         "code", "PGRST102"},
        {"rpc", post("/rest/v1/rpc/registrar_venta", admin(), deepObject), "code", "PGRST102"},
        {"sign-up", post("/auth/v1/signup", http().key(), deepObject), "error_code", "bad_json"},
        {"edge function", post("/functions/v1/codigo-verificacion", http().key(), deepObject),
         "error", "La solicitud no tiene el formato esperado."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RawResponse r = exchange(c.request);
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        const Json body = Json::parse(r.body.toStdString(), nullptr, false);
        EXPECT_EQ(body.value(c.key, ""), c.value) << r.body.toStdString();
    }
    // nesting within the limit is still data
    auto echo = [](int depth) {
        // The enclosing object adds one level, so depth 60 means 61 levels and is accepted, while
        // depth 70 means 71 and is refused. The limit lies between the two.
        return post("/rest/v1/rpc/fx_doc", admin(),
                    "{\"p_x\":" + repeat("[", depth) + "1" + repeat("]", depth) + "}");
    };
    EXPECT_EQ(exchange(echo(60)).status, 200);
    EXPECT_EQ(exchange(echo(70)).status, 400);
    expectOtherBusinessServed();
}

TEST_F(HostileTest, DeeplyNestedRealtimeFrameLeavesTheSocketWorking)
{
    // Declared before the socket, so it is destroyed after it and the message handler never writes
    // to a dead vector.
    std::vector<QString> inbox;
    QWebSocket ws;
    QObject::connect(&ws, &QWebSocket::textMessageReceived, &ws,
                     [&](const QString &m) { inbox.push_back(m); });
    ws.open(QUrl(gateway().baseUrl().replace(u"http"_qs, u"ws"_qs) +
                 u"/realtime/v1/websocket?apikey="_qs + http().key() + u"&vsn=2.0.0"_qs));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return ws.state() == QAbstractSocket::ConnectedState; }, 5s));
    ws.sendTextMessage(QString::fromLatin1(repeat("[", 30000) + repeat("]", 30000)));
    // A frame is [join ref, ref, topic, event, payload]. The "7" is the ref that the reply
    // repeats, which is how the check below recognises it.
    ws.sendTextMessage(QStringLiteral(R"([null,"7","phoenix","heartbeat",{}])"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !inbox.empty(); }, 5s));
    // Looking at the front of the inbox also shows that the nested frame before it produced no
    // message of its own.
    EXPECT_TRUE(inbox.front().contains(u"\"7\""_qs)) << inbox.front().toStdString();
    // a frame too big to be a message of the protocol ends its own socket only
    QWebSocket big;
    // Uses a second socket, because the two-million-character frame is expected to end the
    // connection it arrives on.
    big.open(ws.requestUrl());
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return big.state() == QAbstractSocket::ConnectedState; }, 5s));
    big.sendTextMessage(QString::fromLatin1(repeat("[", 1000000) + repeat("]", 1000000)));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return big.state() == QAbstractSocket::UnconnectedState; }, 10s));
    expectOtherBusinessServed();
    // The test waits for the close to finish, so this connection is not still counted when a later
    // test reads the number of open ones.
    ws.close();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return ws.state() == QAbstractSocket::UnconnectedState; }, 5s));
}

TEST_F(HostileTest, NestedQueryTreesAreBoundedAndDoNotStallOthers)
{
    const QString token = admin();
    // Wraps from the inside out, alternating two tables that embed each other: depth 2 gives
    // *,productos(*,inventario(*)). The cases use odd depths, which makes inventario the outermost
    // embed, as a select on productos needs.
    auto embeds = [](int depth) {
        QByteArray s = "*";
        for (int i = 0; i < depth; ++i)
            s = "*," + QByteArray(i % 2 == 0 ? "inventario" : "productos") + "(" + s + ")";
        return s;
    };
    // Depth 2 gives (or(or(id.eq.1))): the outer pair belongs to the or= parameter and is not
    // counted in `depth`.
    auto orTree = [](int depth) {
        return "(" + repeat("or(", depth) + "id.eq.1" + repeat(")", depth) + ")";
    };
    struct Case
    {
        const char *what;
        QByteArray target;
        int status;
    };
    // Accepted and refused depths sit close together, 15 and 17, so a moved limit shows up. The
    // flat select has 3001 columns and no nesting, which shows that length is bounded separately.
    // The last target is 120,000 bytes of brackets and names and is refused with 431 for its size,
    // not with 400 for its syntax.
    const Case cases[] = {
        {"fifteen embeds", "/rest/v1/productos?select=" + embeds(15), 200},
        {"seventeen embeds", "/rest/v1/productos?select=" + embeds(17), 400},
        {"or fifteen deep", "/rest/v1/fx_textos?or=" + orTree(15), 200},
        {"or eight thousand deep", "/rest/v1/fx_textos?or=" + orTree(8000), 400},
        {"long flat select", "/rest/v1/productos?select=" + repeat("id,", 3000) + "id", 400},
        {"forty thousand embeds",
         "/rest/v1/productos?select=" + repeat("a(", 40000) + repeat(")", 40000), 431},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RawResponse r = exchange(head("GET", c.target, token));
        EXPECT_EQ(r.status, c.status) << r.body.left(300).toStdString();
        // The 431 row is left out here, since PGRST100 is the code for a query that was read and
        // found unacceptable.
        if (c.status == 400) {
            EXPECT_EQ(Json::parse(r.body.toStdString(), nullptr, false).value("code", ""),
                      "PGRST100");
        }
    }
    const QByteArray attack = head("GET", "/rest/v1/fx_textos?or=" + orTree(8000), token);
    // Each client waits for its answer before sending again, so up to 24 of these requests are
    // under way at once and 120 are sent in total, five per connection.
    expectServedDuring(24, [&](int) {
        RawClient c(port());
        for (int i = 0; i < 5; ++i) {
            c.send(attack);
            c.read();
        }
    });
}

TEST_F(HostileTest, OversizedBodiesAreRefusedBeforeTheyAreRead)
{
    // announced: the answer comes at once, without a byte of the body
    const RawResponse announced =
        exchange(head("POST", "/rest/v1/productos", admin(),
                      "Content-Type: application/json\r\nContent-Length: 1000000000000\r\n"
                      "Expect: 100-continue\r\n"));
    EXPECT_EQ(announced.status, 413);
    EXPECT_EQ(Json::parse(announced.body.toStdString(), nullptr, false).value("message", ""),
              "Payload too large");
    // chunked: reading stops at the limit
    const QByteArray chunk =
        QByteArray::number(1024 * 1024, 16) + "\r\n" + QByteArray(1024 * 1024, 'x') + "\r\n";
    const QByteArray start =
        head("POST", "/rest/v1/productos", admin(),
             "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n");
    const RawResponse chunked = offThread([&] {
        RawClient c(port());
        c.send(start);
        // Offers at most 12 MiB. A failed send ends the loop early, because the server may have
        // answered and stopped reading by then; the answer is read afterwards in either case.
        for (int i = 0; i < 12 && c.send(chunk); ++i) {
        }
        return c.read();
    });
    EXPECT_EQ(chunked.status, 413);
    // a small chunked body is put together
    const QByteArray body = R"({"p_a": 2, "p_b": 5})";
    // The 20-byte body is cut inside its first key: a chunk of 4 bytes, then one of 16, announced
    // as 10 in hexadecimal. The sum 2 + 5 = 7 can come back only if both pieces were joined in
    // order.
    const RawResponse small =
        exchange(head("POST", "/rest/v1/rpc/fx_suma", admin(),
                      "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n") +
                 "4\r\n" + body.left(4) + "\r\n" + QByteArray::number(body.size() - 4, 16) +
                 "\r\n" + body.mid(4) + "\r\n0\r\n\r\n");
    EXPECT_EQ(small.status, 200);
    EXPECT_EQ(small.body, "7");
    expectServedDuring(4, [&](int) {
        RawClient c(port());
        // Announces 300 million bytes without a user token and then sends 4 MiB anyway, so the
        // gateway has to cope with body bytes that arrive after it has refused the request.
        c.send(head("POST", "/rest/v1/productos", QString(), "Content-Length: 300000000\r\n"));
        c.send(QByteArray(4 * 1024 * 1024, 'x'));
        c.read();
    });
}

TEST_F(HostileTest, StalledAndIdleConnectionsAreClosedAndOneAddressIsCapped)
{
    StandIn::HttpLimits l = gateway().httpLimits();
    // Short limits: each wait below ends when the server closes the connection. The eight idle
    // connections must outlast the ninth one's refusal, so they are not shorter still.
    l.headerTimeoutMs = 200;
    l.idleTimeoutMs = 200;
    // Each part of the test connects from its own loopback address, so that connections of one
    // part do not count against the eight of another.
    l.perAddress = 8;
    const LimitsGuard guard(l);
    // There is no blank line at the end, so the head stays incomplete and the header time-out
    // applies.
    const QByteArray partial = "GET /rest/v1/productos HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    EXPECT_TRUE(offThread([&] {
        RawClient c(port(), "127.0.0.3");
        c.send(partial);
        return c.closedWithin(5000);
    })) << "a head that never ends";
    const QByteArray full = head("GET", "/rest/v1/fx_textos?select=id&id=eq.1", admin());
    EXPECT_TRUE(offThread([&] {
        // The answer has to be read first: the connection is then idle between requests, and its
        // closing is due to the idle time-out, not the header one.
        RawClient c(port(), "127.0.0.3");
        c.send(full);
        return c.read().status == 200 && c.closedWithin(5000);
    })) << "an idle kept-alive connection";
    // eight connections of one address that send nothing; the ninth is refused, another address is
    // served
    int closed = 0;
    // Held outside the lambda so that the eight connections stay open from the client's side while
    // the ninth is tried.
    std::vector<std::unique_ptr<RawClient>> idle;
    const int before = gateway().openConnections();
    offThread([&] {
        for (int i = 0; i < 8; ++i)
            idle.push_back(std::make_unique<RawClient>(port(), "127.0.0.4"));
        return 0;
    });
    // A finished connect on the client side does not mean that the server has counted the
    // connection yet. Without this wait the ninth could arrive while fewer than eight are
    // registered and be let in.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return gateway().openConnections() >= before + 8; }));
    // The ninth client sends nothing, so the 503 has to come unprompted, on connecting.
    const RawResponse ninth = offThread([&] {
        RawClient c(port(), "127.0.0.4");
        return c.read(3000);
    });
    EXPECT_EQ(ninth.status, 503);
    expectOtherBusinessServed();
    for (auto &c : idle)
        closed += offThread([&] { return c->closedWithin(5000) ? 1 : 0; });
    EXPECT_EQ(closed, 8) << "the idle eight are closed by the header time-out";
}

TEST_F(HostileTest, AmbiguousFramingIsRefusedAndClosesTheConnection)
{
    const QString token = admin();
    // A complete and valid request placed right behind the body. It would get an answer of its own
    // if the server went on reading after the ambiguous one.
    const QByteArray smuggled = head("GET", "/rest/v1/fx_textos?select=id&id=eq.11", token);
    struct Case
    {
        const char *what;
        QByteArray framing;
        QByteArray body;
    };
    // The framing headers allow more than one reading. With lengths 2 and 7 and the body {}, the
    // second reading would take the first five bytes of the following request as body. In the
    // first row both readings end at the same byte, since 0\r\n\r\n is five bytes long, and it
    // must be refused all the same.
    const Case cases[] = {
        {"length and chunked", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n"},
        {"two lengths", "Content-Length: 2\r\nContent-Length: 7\r\n", "{}"},
        {"length list", "Content-Length: 2, 7\r\n", "{}"},
        {"chunked then identity", "Transfer-Encoding: chunked, identity\r\n", "0\r\n\r\n"},
        {"folded header", "Content-Length: 2\r\nX-Folded: a\r\n b\r\n", "{}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, closed] = offThread([&] {
            RawClient client(port());
            client.send(head("POST", "/rest/v1/rpc/fx_nada", token,
                             "Content-Type: application/json\r\n" + c.framing) +
                        c.body + smuggled);
            const RawResponse r = client.read();
            return std::pair{r, client.closedWithin(5000)};
        });
        EXPECT_EQ(first.status, 400) << first.body.toStdString();
        EXPECT_TRUE(closed) << "the bytes after the refused request are never served";
    }
    // a fair pipeline is answered in request order even when the first answer is the slowest
    gateway().injectFault(QStringLiteral("/rest/v1/rpc/fx_nada"), {300});
    // The two sums have different results, 3 and 5, so answers delivered in the wrong order would
    // be noticed.
    const QByteArray pipeline = post("/rest/v1/rpc/fx_nada", token, R"({"p_x":"a"})") +
                                head("GET", "/rest/v1/rpc/fx_suma?p_a=1&p_b=2", token) +
                                head("GET", "/rest/v1/rpc/fx_suma?p_a=2&p_b=3", token);
    const std::vector<RawResponse> answers = offThread([&] {
        RawClient client(port());
        client.send(pipeline);
        // Expressions in a braced list are evaluated from left to right, so the vector holds the
        // answers in the order they arrived. As function arguments they would have no fixed order.
        return std::vector<RawResponse>{client.read(), client.read(), client.read()};
    });
    // Cleared before the expectations, so the delay does not carry over into later tests.
    gateway().clearFaults();
    EXPECT_EQ(answers[0].status, 204);
    EXPECT_EQ(answers[1].body, "3");
    EXPECT_EQ(answers[2].body, "5");
}

TEST_F(HostileTest, WriteWithAFilterOnAnEmbeddedResourceIsRefused)
{
    // Reads the names of all products through the database connection, not just those of the
    // signed-in business, so a write to any row's name or a deletion would show.
    const std::string names = "SELECT string_agg(nombre, ',' ORDER BY nombre) FROM productos";
    const std::string before = db().scalar(names);
    // The condition applies to the embedded inventario and not to a column of productos. If a
    // write dropped it as not applicable, no row filter would be left and the change would reach
    // far more rows than asked.
    const QString filter = QStringLiteral(
        "/rest/v1/productos?select=id,inventario(existencia)&inventario=not.is.null");
    for (const QByteArray &method : {QByteArray("PATCH"), QByteArray("DELETE")}) {
        SCOPED_TRACE(method.toStdString());
        const Reply r = http().send(
            method, filter, method == "PATCH" ? R"({"nombre":"Cambiado"})" : QByteArray(), admin());
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        EXPECT_EQ(r.json().value("code", ""), "PGRST120");
    }
    EXPECT_EQ(db().scalar(names), before);
    // a filter on the table itself still writes, with the embed in the answer
    const Reply ok = http().send(
        "PATCH",
        QStringLiteral("/rest/v1/productos?select=id,inventario(existencia)&id=eq.") + Ids::coffeeA,
        R"({"nombre":"Café de olla"})", admin(), {{"Prefer", "return=representation"}});
    EXPECT_EQ(ok.status, 200) << ok.body.toStdString();
    EXPECT_EQ(ok.json()[0]["inventario"][0]["existencia"], 10);
}

TEST_F(HostileTest, UpsertWithoutOnConflictFindsThePrimaryKey)
{
    // The id belongs to a product that already exists. The request names no conflict column, so
    // the gateway has to work out for itself that the primary key decides between insert and
    // update.
    const Json row = {{"id", Ids::breadA},
                      {"tenant_id", Ids::tenantA},
                      {"nombre", "Pan de muerto"},
                      {"precio", 12}};
    const Reply r = http().post(QStringLiteral("/rest/v1/productos"), row, admin(),
                                {{"Prefer", "resolution=merge-duplicates,return=representation"}});
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    EXPECT_EQ(r.json()[0]["nombre"], "Pan de muerto");
    // The count stays at 3 because the existing row was changed; a separate insert would have made
    // it 4. The name is read back from the table as well, so the test does not depend on the reply
    // alone.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM productos WHERE tenant_id = '" +
                          std::string(Ids::tenantA) + "'"),
              "3");
    EXPECT_EQ(
        db().scalar("SELECT nombre FROM productos WHERE id = '" + std::string(Ids::breadA) + "'"),
        "Pan de muerto");
}

TEST_F(HostileTest, SignInCodesAreLimitedPerClientAddress)
{
    int accepted = 0;
    RawResponse last;
    // The mail address and the device change on every turn, which leaves the client address as the
    // common factor that can reach a limit. Turns 0 to 19 are accepted; turn 20 is refused and
    // ends the loop, with `last` holding the refusal.
    for (int i = 0; i < 25; ++i) {
        const QByteArray body = QByteArray::fromStdString(Json{
            {"accion", "olvido"},
            {"correo", "sondeo" + std::to_string(i) + "@prueba.test"},
            {"dispositivo", "equipo-" + std::to_string(i)},
            {"nombre", "Equipo"}}.dump());
        last = exchange(post("/functions/v1/codigo-verificacion", http().key(), body), "127.0.0.6");
        if (last.status != 200)
            break;
        ++accepted;
    }
    EXPECT_EQ(accepted, 20);
    EXPECT_EQ(last.status, 429);
    // The refusal has to carry a positive waiting time in "espera", so that a client can tell when
    // to try again.
    EXPECT_GT(Json::parse(last.body.toStdString(), nullptr, false).value("espera", 0), 0);
    // another address is not held up by the first one's limit
    const QByteArray other = QByteArray::fromStdString(Json{
        {"accion", "olvido"},
        {"correo", "otro@prueba.test"},
        {"dispositivo", "otro"},
        {"nombre", "Equipo"}}.dump());
    EXPECT_EQ(exchange(post("/functions/v1/codigo-verificacion", http().key(), other), "127.0.0.7")
                  .status,
              200);
}

TEST_F(HostileTest, RealtimeBoundsChannelsAndKeepsTableChangesFromTheAnonymousRole)
{
    std::vector<QString> inbox;
    QWebSocket ws;
    QObject::connect(&ws, &QWebSocket::textMessageReceived, &ws,
                     [&](const QString &m) { inbox.push_back(m); });
    ws.open(QUrl(gateway().baseUrl().replace(u"http"_qs, u"ws"_qs) +
                 u"/realtime/v1/websocket?apikey="_qs + http().key() + u"&vsn=2.0.0"_qs));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return ws.state() == QAbstractSocket::ConnectedState; }, 5s));
    // the reply to join `n` (matched by its ref)
    auto join = [&](int n, const QString &token) {
        // All channels listen to the same table, so one inserted row is reported once on each of
        // them.
        const Json bindings =
            Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "gastos_dia"}}});
        Json payload = {{"config", {{"postgres_changes", bindings}}}};
        // With an empty token the field is left out altogether, and the join is judged by the key
        // in the socket's URL alone.
        if (!token.isEmpty())
            payload["access_token"] = token.toStdString();
        const std::string ref = std::to_string(n);
        // The channel number serves as join ref, ref and part of the topic. It must not repeat on
        // this socket, since the reply is matched by ref alone.
        ws.sendTextMessage(QString::fromStdString(
            Json::array({ref, ref, "realtime:c" + ref, "phx_join", payload}).dump()));
        Json reply;
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                // Searches the whole inbox on every poll instead of looking at the latest message,
                // because other frames may arrive before or after the reply. The reply stays null
                // until the matching one is found.
                for (const QString &m : inbox) {
                    const Json frame = Json::parse(m.toStdString(), nullptr, false);
                    if (frame.is_array() && frame.size() == 5 && frame[1] == ref &&
                        frame[3] == "phx_reply")
                        reply = frame[4];
                }
                return !reply.is_null();
            },
            5s));
        return reply;
    };
    auto changes = [&] {
        // Counts the frames that deliver a change. The longer pattern with the ids is needed
        // because a join reply can mention postgres_changes too.
        return std::count_if(inbox.begin(), inbox.end(), [](const QString &m) {
            return m.contains(u"\"postgres_changes\",{\"ids\""_qs);
        });
    };
    const Json anon = join(0, {});
    EXPECT_EQ(anon["status"], "error");
    int joined = 0;
    Json refusal;
    // Tries more joins than can succeed and stops at the first refusal. Numbers 1 to 20 are
    // accepted and 21 is refused; the failed anonymous join with number 0 does not use up a place.
    for (int n = 1; n <= 30; ++n) {
        const Json reply = join(n, admin());
        if (reply["status"] != "ok") {
            refusal = reply;
            break;
        }
        ++joined;
    }
    EXPECT_EQ(joined, 20);
    EXPECT_EQ(refusal["response"]["reason"], "Too many channels");
    // changes fan out to the joined channels while REST keeps serving
    for (int i = 0; i < 10; ++i)
        db().exec("INSERT INTO gastos_dia (tenant_id, nombre, monto) VALUES ('" +
                  std::string(Ids::tenantA) + "', 'Luz', 10)");
    expectOtherBusinessServed();
    // Ten inserted rows on 20 channels make 200 messages. The REST request above runs first, while
    // these may still be on their way.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return changes() >= 200; }, 10s)) << changes();
    ws.close();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return ws.state() == QAbstractSocket::UnconnectedState; }, 5s));
}

// What a run of hostile requests leaves behind must not keep later partial requests open: after
// it, 200 partial heads from one address are all closed, those within the address's share at the
// header time-out and the rest at once.
TEST_F(HostileTest, PartialRequestsAreClosedAtTheHeaderTimeOutAfterAHostileRun)
{
    StandIn::HttpLimits l = gateway().httpLimits();
    l.headerTimeoutMs = 150;
    l.idleTimeoutMs = 150;
    l.lingerMs = 100;
    // The guard keeps the original limits for the whole test, although `l` is changed and applied
    // a second time further down.
    const LimitsGuard guard(l);
    const char *from = "127.0.0.1";
    // Contains a zero byte, so its length must come from sizeof, less one for the terminator, and
    // not from a search for the end of the string. QByteArray::fromRawData does not copy, so the
    // array has to outlive the request made from it.
    static const char kGarbage[] = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 garbage\r\n\r\n";
    const QString token = admin();
    const QByteArray deep = repeat("[", 100000) + repeat("]", 100000);
    // Mixes requests that fail at different stages: in the JSON or query parser, on the size of
    // head or body, on bytes that are not valid UTF-8, on contradictory framing, and after two
    // good requests on the same connection.
    const QByteArray hostile[] = {
        post("/rest/v1/productos", token, deep),
        head("GET",
             "/rest/v1/productos?select=id&or=(" + repeat("or(", 500) + "id.eq.1" +
                 repeat(")", 500) + ")",
             token),
        head("GET", "/rest/v1/productos?select=" + repeat("id,", 20000) + "id", token),
        head("POST", "/rest/v1/productos", token, "Content-Length: 300000000\r\n") +
            QByteArray(4 * 1024 * 1024, 'x'),
        post("/rest/v1/rpc/fx_doc", token, "{\"p_x\":\"\xff\xfe\xc3\x28\"}"),
        head("GET", "/rest/v1/productos", token, "X-Long: " + QByteArray(70 * 1024, 'a') + "\r\n"),
        head("POST", "/rest/v1/rpc/fx_nada", token,
             "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n") +
            "0\r\n\r\n",
        head("GET", "/rest/v1/fx_textos?select=id", token) +
            head("GET", "/rest/v1/fx_textos?select=id", token) + "GARBAGE\r\n\r\n",
        QByteArray::fromRawData(kGarbage, sizeof kGarbage - 1),
    };
    // The baseline for the check after the run. Connections that were open before the test are not
    // its concern, so later figures are relative to this one.
    const int before = gateway().openConnections();
    offThread([&] {
        for (const QByteArray &request : hostile) {
            // Each request gets its own connection. The result of closedWithin is not used, since
            // the count of open connections is compared once the whole run is over.
            RawClient c(port(), from);
            c.send(request);
            c.closedWithin(3000);
        }
        return 0;
    });
    // realtime amplification: sockets that join every channel they may, then go
    {
        std::vector<std::unique_ptr<QWebSocket>> sockets;
        for (int i = 0; i < 40; ++i) {
            sockets.push_back(std::make_unique<QWebSocket>());
            sockets.back()->open(QUrl(gateway().baseUrl().replace(u"http"_qs, u"ws"_qs) +
                                      u"/realtime/v1/websocket?apikey="_qs + http().key() +
                                      u"&vsn=2.0.0"_qs));
        }
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                return std::all_of(sockets.begin(), sockets.end(), [](const auto &ws) {
                    return ws->state() == QAbstractSocket::ConnectedState;
                });
            },
            5s));
        // Sends 40 × 20 = 800 joins, 20 being the number of channels that one socket may hold. The
        // replies are not awaited, so the sockets can disappear while joins are still being
        // handled.
        for (auto &ws : sockets)
            for (int n = 1; n <= 20; ++n) {
                const Json bindings = Json::array({{{"event", "*"}, {"schema", "public"}}});
                const std::string ref = std::to_string(n);
                ws->sendTextMessage(QString::fromStdString(
                    Json::array({ref,
                                 ref,
                                 "realtime:a" + ref,
                                 "phx_join",
                                 {{"config", {{"postgres_changes", bindings}}},
                                  {"access_token", token.toStdString()}}})
                        .dump()));
            }
        // Runs the event loop for a moment so that queued frames can leave; abort() would
        // otherwise discard what has not been written. It also drops the connection without a
        // closing handshake, so the gateway has to notice the loss by itself.
        TestSupport::spin(300ms);
        for (auto &ws : sockets)
            ws->abort();
    }
    EXPECT_TRUE(TestSupport::waitUntil([&] { return gateway().openConnections() <= before; }, 5s))
        << "left open by the hostile run: " << gateway().openConnections() - before;

    // at most 130 connections in all: the 200 heads fit only if nothing of the run holds one
    l.maxConnections = before + 130;
    gateway().setHttpLimits(l);
    const int closed = offThread([&] {
        // Keeps all 200 clients alive until the count is done, so that a closed connection was
        // closed by the server and not by a client's destructor.
        std::vector<std::unique_ptr<RawClient>> partial;
        for (int i = 0; i < 200; ++i) {
            partial.push_back(std::make_unique<RawClient>(port(), from));
            partial.back()->send("GET /rest/v1/productos HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        }
        QElapsedTimer clock;
        clock.start();
        int n = 0;
        // The clients share one budget of 8000 ms instead of having one each: after 3000 ms the
        // next may wait 5000. Once the time is used up each still gets 1 ms, enough to recognise a
        // connection that is already closed.
        for (auto &c : partial)
            n += c->closedWithin(std::max(1, 8000 - int(clock.elapsed()))) ? 1 : 0;
        return n;
    });
    EXPECT_EQ(closed, 200);
    expectOtherBusinessServed();
}

} // namespace
