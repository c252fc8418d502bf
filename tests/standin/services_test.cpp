#include "standinfixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUuid>
#include <QWebSocket>

#include <libpq-fe.h>

#include <algorithm>

using namespace StandInTests;
using namespace std::chrono_literals;

namespace {

// Adds what several tests share: tokens for the admins of the two businesses, a storage upload,
// and a joined realtime channel together with the filter that picks change events out of its
// inbox.
class ServicesTest : public StandInTest
{
protected:
    QString admin() { return tokenFor("admin.a@prueba.test"); }
    QString adminB() { return tokenFor("admin.b@prueba.test"); }
    // A realtime connection joined to `topic` with a binding of every change of each of `tables`,
    // as `token`'s user; every text it receives goes to `inbox` (the join's reply first).
    QWebSocket *joinChannel(const QString &token, const char *topic,
                            const std::vector<const char *> &tables, std::vector<QString> *inbox)
    {
        // The socket has no parent, so the caller must delete it. The handler keeps the raw inbox
        // pointer, so the inbox must outlive the socket.
        auto *ws = new QWebSocket();
        QObject::connect(ws, &QWebSocket::textMessageReceived, ws,
                         [inbox](const QString &m) { inbox->push_back(m); });
        // Replacing "http" with "ws" gives the matching WebSocket scheme, and would also turn
        // https into wss. The key travels in the query string, and vsn=2.0.0 selects the message
        // form in which each text is a JSON array.
        ws->open(QUrl(gateway().baseUrl().replace(u"http"_qs, u"ws"_qs) +
                      u"/realtime/v1/websocket?apikey="_qs + http().key() + u"&vsn=2.0.0"_qs));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns a pointer. A timeout is recorded as a failure, but the helper
        // carries on.
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return ws->state() == QAbstractSocket::ConnectedState; }, 5s));
        // Starts as an explicit array so that an empty table list is sent as [] and not as null.
        Json bindings = Json::array();
        for (const char *table : tables)
            bindings.push_back({{"event", "*"}, {"schema", "public"}, {"table", table}});
        // The five positions are join reference, message reference, topic, event and payload. The
        // tests read replies by the same positions: [3] is the event and [4] the payload.
        const Json join = Json::array({"1",
                                       "1",
                                       topic,
                                       "phx_join",
                                       {{"config", {{"postgres_changes", bindings}}},
                                        {"access_token", token.toStdString()}}});
        ws->sendTextMessage(QString::fromStdString(join.dump()));
        // The first text counts as the join's reply, so the inbox must be empty on entry;
        // otherwise this returns at once. Waiting here keeps a test from changing rows before its
        // subscription has been answered.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !inbox->empty(); }, 5s));
        return ws;
    }
    // The change events among the texts a connection received.
    static std::vector<Json> changesIn(const std::vector<QString> &inbox)
    {
        std::vector<Json> changes;
        // The join's reply also contains "postgres_changes", but as a key followed by a colon.
        // Only a change event has it as the event name, followed by a comma and a payload that
        // starts with "ids", so the longer pattern leaves the reply out. The match relies on
        // compact JSON with "ids" as the first key. Arrival order is kept, so back() is the newest
        // change.
        for (const QString &m : inbox)
            if (m.contains(u"\"postgres_changes\",{\"ids\""_qs))
                changes.push_back(Json::parse(m.toStdString()));
        return changes;
    }
    Reply upload(const QString &path, const QByteArray &bytes, const QString &token,
                 const char *mime = "image/jpeg")
    {
        // The path is appended as given, so a test can pass segments that are already
        // percent-encoded. x-upsert asks for an existing object of the same name to be replaced
        // instead of refused. The reply is returned unchecked, since some callers expect a
        // refusal.
        return http().send(
            "POST", u"/storage/v1/object/fotos-catalogo/"_qs + path, bytes, token,
            {{"Content-Type", mime}, {"x-upsert", "true"}, {"cache-control", "max-age=60"}});
    }
};

TEST_F(ServicesTest, StorageRoundTripInsideTheOwnBusinessFolder)
{
    const QString a = QString::fromLatin1(Ids::tenantA);
    // The length is given explicitly: 4 header bytes and 11 characters of text make 15, and the
    // 16th byte is the literal's terminating zero. The download therefore also shows that bytes
    // above 0x7f and a zero byte survive the round trip.
    const QByteArray bytes("\xff\xd8\xff\xe0 jpeg bytes", 16);
    const Reply up = upload(a + QStringLiteral("/foto_producto_cafe.jpg"), bytes, admin());
    ASSERT_EQ(up.status, 200) << up.body.toStdString();
    EXPECT_EQ(up.json()["Key"], ("fotos-catalogo/" + a + "/foto_producto_cafe.jpg").toStdString());
    const Reply down = http().get(u"/storage/v1/object/fotos-catalogo/"_qs + a +
                                      QStringLiteral("/foto_producto_cafe.jpg"),
                                  admin());
    EXPECT_EQ(down.status, 200);
    EXPECT_EQ(down.body, bytes);
    // Lists with the business folder as prefix. The names that come back are relative to it, so
    // the entry is the bare file name although the upload's Key held bucket and folder too.
    const Reply list = http().post(u"/storage/v1/object/list/fotos-catalogo"_qs,
                                   {{"prefix", a.toStdString()},
                                    {"limit", 1000},
                                    {"offset", 0},
                                    {"sortBy", {{"column", "name"}, {"order", "asc"}}}},
                                   admin());
    ASSERT_EQ(list.status, 200) << list.body.toStdString();
    // Expects exactly one object, so nothing else may be in A's folder when this test runs.
    ASSERT_EQ(list.json().size(), 1u);
    EXPECT_EQ(list.json()[0]["name"], "foto_producto_cafe.jpg");
    // After the move only the cafe2 name exists, which is why the delete and the last read use
    // that name.
    const Reply moved = http().post(
        u"/storage/v1/object/move"_qs,
        {{"bucketId", "fotos-catalogo"},
         {"sourceKey", (a + QStringLiteral("/foto_producto_cafe.jpg")).toStdString()},
         {"destinationKey", (a + QStringLiteral("/foto_producto_cafe2.jpg")).toStdString()}},
        admin());
    EXPECT_EQ(moved.status, 200) << moved.body.toStdString();
    const Reply removed = http().send(
        "DELETE", u"/storage/v1/object/fotos-catalogo"_qs,
        QByteArray::fromStdString(
            Json{{"prefixes", {(a + QStringLiteral("/foto_producto_cafe2.jpg")).toStdString()}}}
                .dump()),
        admin());
    EXPECT_EQ(removed.status, 200);
    // The delete answers with the list of objects it removed, so one requested path that existed
    // gives a size of 1.
    EXPECT_EQ(removed.json().size(), 1u);
    // The missing object is recognised by the statusCode text in the JSON body, not by the HTTP
    // status.
    EXPECT_EQ(http()
                  .get(u"/storage/v1/object/fotos-catalogo/"_qs + a +
                           QStringLiteral("/foto_producto_cafe2.jpg"),
                       admin())
                  .json()["statusCode"],
              "404");
}

TEST_F(ServicesTest, StorageRefusesOtherBusinessesBadPathsAndWrongFiles)
{
    const QString a = QString::fromLatin1(Ids::tenantA);
    // Puts a real object in A's folder first, so that B's read, list and delete below are refused
    // or come back empty because of who asks and not because nothing is there.
    ASSERT_EQ(upload(a + QStringLiteral("/foto_producto_pan.jpg"), "jpeg", admin()).status, 200);
    struct Case
    {
        // The name only labels the failure trace. A null mime makes the case a read, any other
        // value an upload of that type; asB picks the token, and statusCode is the text expected
        // in the reply body.
        const char *name;
        QString path;
        QByteArray bytes;
        const char *mime;
        bool asB;
        const char *statusCode;
    };
    // Each case breaks one rule. The oversized upload is 204801 bytes, which is 200 × 1024 + 1,
    // and has an accepted name and type so that only its size can be the cause. The wrong-type
    // case likewise keeps a .jpg name and changes just the declared type.
    const Case cases[] = {
        {"other business reads",
         a + QStringLiteral("/foto_producto_pan.jpg"),
         {},
         nullptr,
         true,
         "403"},
        {"other business writes", a + QStringLiteral("/foto_producto_x.jpg"), "x", "image/jpeg",
         true, "403"},
        {"parent segment", a + QStringLiteral("/..%2F..%2Fjwt_secret.jpg"), "x", "image/jpeg",
         false, "400"},
        {"dot segments", u"..%2F"_qs + a + QStringLiteral("/x.jpg"), "x", "image/jpeg", false,
         "400"},
        {"not a tenant folder", u"otra/foto.jpg"_qs, "x", "image/jpeg", false, "400"},
        {"too large", a + QStringLiteral("/foto_producto_grande.jpg"), QByteArray(204801, 'x'),
         "image/jpeg", false, "413"},
        {"wrong type", a + QStringLiteral("/foto_producto_png.jpg"), "x", "image/png", false,
         "415"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString token = c.asB ? adminB() : admin();
        const Reply r = c.mime
                            ? upload(c.path, c.bytes, token, c.mime)
                            : http().get(u"/storage/v1/object/fotos-catalogo/"_qs + c.path, token);
        // Every refusal has HTTP status 400, and the specific reason is in the body: a 413 for
        // size arrives as status 400 with statusCode "413". Both are checked, because the HTTP
        // status alone would not tell the cases apart.
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        EXPECT_EQ(r.json().value("statusCode", ""), c.statusCode);
    }
    // Listing and deleting behave differently from reading: for another business's folder they do
    // not fail but return an empty array, as if nothing matched.
    const Reply listB = http().post(u"/storage/v1/object/list/fotos-catalogo"_qs,
                                    {{"prefix", a.toStdString()}}, adminB());
    EXPECT_TRUE(listB.json().empty());
    const Reply removeB = http().send(
        "DELETE", u"/storage/v1/object/fotos-catalogo"_qs,
        QByteArray::fromStdString(
            Json{{"prefixes", {(a + QStringLiteral("/foto_producto_pan.jpg")).toStdString()}}}
                .dump()),
        adminB());
    EXPECT_TRUE(removeB.json().empty());
    // No token is passed here, so this covers a caller with no user at all, after the cases with
    // the wrong user.
    EXPECT_EQ(http()
                  .get(u"/storage/v1/object/fotos-catalogo/"_qs + a +
                       QStringLiteral("/foto_producto_pan.jpg"))
                  .status,
              400); // anonymous
    // leave the folder as found: the round-trip case lists it
    http().send("DELETE", u"/storage/v1/object/fotos-catalogo"_qs,
                QByteArray::fromStdString(Json{
                    {"prefixes", {(a + QStringLiteral("/foto_producto_pan.jpg")).toStdString()}}}
                                              .dump()),
                admin());
}

TEST_F(ServicesTest, CodeSignInFlowAndItsRefusals)
{
    const Json ask = {{"accion", "olvido"},
                      {"correo", " Caja.A@prueba.test "},
                      {"dispositivo", "equipo-1"},
                      {"nombre", "Windows · caja"}};
    const Reply sent = http().post(u"/functions/v1/codigo-verificacion"_qs, ask);
    ASSERT_EQ(sent.status, 200) << sent.body.toStdString();
    // The identical request sent straight after the first must be turned down as too frequent. The
    // code from the first mail has to stay usable, because the rest of the test signs in with it.
    EXPECT_EQ(http().post(u"/functions/v1/codigo-verificacion"_qs, ask).status, 429);
    const Reply unknown = http().post(
        u"/functions/v1/codigo-verificacion"_qs,
        {{"accion", "olvido"}, {"correo", "nadie@prueba.test"}, {"dispositivo", "equipo-1"}});
    EXPECT_EQ(unknown.status, 200); // no account enumeration
    EXPECT_EQ(http()
                  .post(u"/functions/v1/codigo-verificacion"_qs,
                        {{"accion", "olvido"}, {"correo", "nada"}})
                  .json()["error"],
              "Escribe un correo válido.");
    // Takes the first run of six digits in the mail. With no match captured(1) is an empty string,
    // and the size check that follows stops the test there.
    const QString code = QRegularExpression(QStringLiteral("(\\d{6})"))
                             .match(gateway().lastMailBody(u"caja.a@prueba.test"_qs))
                             .captured(1);
    ASSERT_EQ(code.size(), 6);
    // Guarantees a code that differs from the real one: a real code of 000000 gives 111111, and
    // any other gives 000000. A fixed wrong code could by chance be the right one.
    const QString wrongCode = code == QStringLiteral("000000") ? u"111111"_qs : u"000000"_qs;
    const Reply wrong =
        http().post(u"/functions/v1/codigo-verificacion"_qs, {{"accion", "entrar"},
                                                              {"correo", "caja.a@prueba.test"},
                                                              {"codigo", wrongCode.toStdString()},
                                                              {"dispositivo", "equipo-1"}});
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.json()["error"], "Código incorrecto.");
    // The first wrong guess leaves four tries.
    EXPECT_EQ(wrong.json()["restantes"], 4);
    // The right code from another device gets the same message as an expired one, so the code is
    // bound to the device that asked for it. The sign-in from equipo-1 below still succeeds, so
    // neither this attempt nor the wrong guess used the code up.
    const Reply otherDevice =
        http().post(u"/functions/v1/codigo-verificacion"_qs, {{"accion", "entrar"},
                                                              {"correo", "caja.a@prueba.test"},
                                                              {"codigo", code.toStdString()},
                                                              {"dispositivo", "equipo-2"}});
    EXPECT_EQ(otherDevice.json()["error"], "El código venció o no es válido. Pide uno nuevo.");
    const Reply ok =
        http().post(u"/functions/v1/codigo-verificacion"_qs, {{"accion", "entrar"},
                                                              {"correo", "caja.a@prueba.test"},
                                                              {"codigo", code.toStdString()},
                                                              {"dispositivo", "equipo-1"}});
    ASSERT_EQ(ok.status, 200) << ok.body.toStdString();
    // The code is not exchanged for a session directly. It yields a token_hash, and
    // /auth/v1/verify turns that into the session.
    const Json verify = {{"type", "magiclink"}, {"token_hash", ok.json()["token_hash"]}};
    const Reply session = http().post(u"/auth/v1/verify"_qs, verify);
    ASSERT_EQ(session.status, 200) << session.body.toStdString();
    EXPECT_EQ(session.json()["user"]["id"], Ids::cashierA);
    // Sends the same token_hash a second time: it works once, and the repeat is answered with
    // otp_expired.
    EXPECT_EQ(
        http()
            .post(u"/auth/v1/verify"_qs, verify, {}, {{"X-Supabase-Api-Version", "2024-01-01"}})
            .json()["code"],
        "otp_expired");
    EXPECT_EQ(
        http().post(u"/functions/v1/codigo-verificacion"_qs, {{"accion", "otra"}}).json()["error"],
        "Acción no válida.");
}

// Everything the stand-in writes to the log while a test runs.
struct LogCapture
{
    // Static because qInstallMessageHandler takes a plain function pointer: the handler lambda
    // cannot capture, so it has no instance to write to. Only one capture should exist at a time.
    static inline QStringList lines;
    // The handler that was active before, put back by the destructor.
    QtMessageHandler previous;
    LogCapture()
    {
        // The list outlives each capture, so it is emptied before the handler is installed. While
        // the capture lives, messages are only collected and not passed on to the previous
        // handler.
        lines.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

TEST_F(ServicesTest, TeamAccountsOnlyByTheBusinessAdmin)
{
    // Declared before the first request so that the lines logged by every call below are collected
    // for the scan at the end.
    LogCapture log;
    const Json body = {{"tenant_id", Ids::tenantA},
                       {"correo", "nueva.caja@prueba.test"},
                       {"password", "Caja123456"},
                       {"rol", "cajero"}};
    // The refusals come before the successful call and use the same body, so each is caused by the
    // caller: no token gives 401, business B's admin is told only the master address may do this,
    // and A's own cashier gets 403.
    EXPECT_EQ(http().post(u"/functions/v1/usuarios"_qs, body).status, 401);
    EXPECT_EQ(http().post(u"/functions/v1/usuarios"_qs, body, adminB()).json()["error"],
              "Solo el correo maestro puede crear usuarios.");
    EXPECT_EQ(
        http().post(u"/functions/v1/usuarios"_qs, body, tokenFor("caja.a@prueba.test")).status,
        403);
    // A copy, so that body keeps the valid password for the calls that follow. "corta" has 5
    // characters where at least 10 are required.
    Json weak = body;
    weak["password"] = "corta";
    EXPECT_EQ(http().post(u"/functions/v1/usuarios"_qs, weak, admin()).json()["error"],
              "La contraseña debe tener al menos 10 caracteres.");
    const Reply ok = http().post(u"/functions/v1/usuarios"_qs, body, admin());
    ASSERT_EQ(ok.status, 200) << ok.body.toStdString();
    // The same address again is a conflict; the call does not quietly return the existing account.
    EXPECT_EQ(http().post(u"/functions/v1/usuarios"_qs, body, admin()).status, 409);
    // Reads the role from the table, since the reply only proves that some account was made.
    EXPECT_EQ(db().scalar("SELECT rol FROM tenant_usuarios WHERE usuario_id = '" +
                          ok.json()["usuario_id"].get<std::string>() + "'"),
              "cajero");
    // The account is confirmed: it signs in at once with the password it was given.
    const Reply signIn =
        http().post(u"/auth/v1/token?grant_type=password"_qs,
                    {{"email", "Nueva.Caja@prueba.test"}, {"password", "Caja123456"}});
    EXPECT_EQ(signIn.status, 200) << signIn.body.toStdString();
    // Another business's owner authorises it by the e-mail as typed.
    const Reply authorised = http().post(u"/rest/v1/rpc/agregar_miembro"_qs,
                                         {{"p_tenant_id", Ids::tenantB},
                                          {"p_email", " NUEVA.caja@Prueba.test"},
                                          {"p_rol", "gerente"}},
                                         adminB());
    EXPECT_LT(authorised.status, 300) << authorised.body.toStdString();
    // One account may belong to several businesses with a different role in each. ORDER BY rol
    // makes the joined text predictable: cajero sorts before gerente, so A's membership comes
    // first.
    EXPECT_EQ(
        db().scalar(
            "SELECT string_agg(tenant_id || ':' || rol, ',' ORDER BY rol) FROM tenant_usuarios "
            "WHERE usuario_id = '" +
            ok.json()["usuario_id"].get<std::string>() + "'"),
        std::string(Ids::tenantA) + ":cajero," + Ids::tenantB + ":gerente");
    // ... but may not list or change A's team.
    const Reply foreign =
        http().post(u"/rest/v1/rpc/miembros"_qs, {{"p_tenant_id", Ids::tenantA}}, adminB());
    EXPECT_EQ(foreign.status, 403) << foreign.body.toStdString();
    // 42501 is PostgreSQL's code for insufficient privilege.
    EXPECT_EQ(foreign.json()["code"], "42501");
    // The claims name an ordinary role, but the token is signed with another secret. The 401 shows
    // that the signature is checked before the caller is considered.
    EXPECT_EQ(
        http()
            .post(u"/functions/v1/usuarios"_qs, body,
                  signedToken({{"role", "authenticated"}}, "x-other-secret-x-other-secret-x-other"))
            .status,
        401);
    // Neither the accepted nor the rejected password may appear in a log line, so both the success
    // and the refusal path are covered.
    for (const QString &line : LogCapture::lines) {
        EXPECT_FALSE(line.contains(u"Caja123456"_qs)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"corta"_qs)) << line.toStdString();
    }
}

TEST_F(ServicesTest, RegistrarVentaIsIdempotentOverHttp)
{
    // A fresh id for each run, so that the first call is really new and the row counts below
    // cannot include an earlier sale.
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // In lineas and pagos the innermost braces are key and value pairs, the next pair makes an
    // object of them, and the outermost makes an array holding that one object. Dropping a pair of
    // braces would send a bare object in place of a list.
    const Json sale = {{"p_venta",
                        {{"id", id},
                         {"sucursal_id", Ids::branchA},
                         {"caja_id", Ids::registerA},
                         {"origen", "online"},
                         {"creado_en", "2025-06-01T16:00:00.000Z"},
                         {"lineas", {{{"producto_id", Ids::breadA}, {"cantidad", 2}}}},
                         {"pagos", {{{"metodo", "efectivo"}, {"monto", 50}}}}}}};
    const Reply first = http().post(u"/rest/v1/rpc/registrar_venta"_qs, sale, admin());
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // Sending the identical sale again, as a client does after losing a reply, must succeed and be
    // marked duplicada, with still one row in ventas.
    const Reply second = http().post(u"/rest/v1/rpc/registrar_venta"_qs, sale, admin());
    ASSERT_EQ(second.status, 200) << second.body.toStdString();
    EXPECT_EQ(second.json()["duplicada"], true);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ventas WHERE id = '" + id + "'"), "1");
    // B sends A's sale under an id that already exists and must get an error, not the duplicate
    // answer. The detail count stays 1 because the sale has one line; its quantity of 2 does not
    // make two rows.
    const Reply foreign = http().post(u"/rest/v1/rpc/registrar_venta"_qs, sale, adminB());
    EXPECT_GE(foreign.status, 400);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM venta_detalle WHERE venta_id = '" + id + "'"), "1");
}

// A slow query and a client that stops halfway through its request hold up nobody else: every
// request's SQL runs on the connection pool, never on the event loop that serves the sockets.
TEST_F(ServicesTest, ASlowRequestDoesNotHoldUpTheOthers)
{
    // The slow call waits for a lock this test holds, and ends when the test lets it go.
    db().exec("CREATE OR REPLACE FUNCTION public.espera_lenta() RETURNS integer LANGUAGE sql "
              "AS $$ SELECT pg_advisory_xact_lock(7301); SELECT 1 $$; "
              "GRANT EXECUTE ON FUNCTION public.espera_lenta() TO authenticated;");
    // The lock needs a session of its own. Advisory locks belong to a session, which can take its
    // own lock again without waiting, so the holder must not be the connection that runs the
    // function. The unique_ptr closes it on an early ASSERT return too.
    const std::unique_ptr<PGconn, decltype(&PQfinish)> holder(
        PQconnectdb(db().conninfo().c_str()), &PQfinish); // closing it also lets the lock go
    ASSERT_EQ(PQstatus(holder.get()), CONNECTION_OK) << PQerrorMessage(holder.get());
    // Expects a statement that returns rows, as both lock calls do. A null result from PQexec
    // counts as a failure, because PQresultStatus reports a fatal error for null and PQclear
    // accepts it.
    const auto holderRuns = [&](const char *sql) {
        PGresult *result = PQexec(holder.get(), sql);
        const bool ran = PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        return ran;
    };
    ASSERT_TRUE(holderRuns("SELECT pg_advisory_lock(7301)"));
    const QUrl base(gateway().baseUrl());

    QTcpSocket stalled;
    stalled.connectToHost(base.host(), quint16(base.port()));
    ASSERT_TRUE(stalled.waitForConnected(3000));
    // Announces 100 body bytes but sends only the 4 of {"p_, leaving the server waiting for 96
    // more. The socket stays open until the test ends, so this request is still incomplete during
    // everything below.
    stalled.write(
        "POST /rest/v1/rpc/espera_lenta HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"p_");
    stalled.flush();

    // The slow call must go out without waiting for its reply, so it uses its own manager. The
    // reply is declared after the manager and is thus destroyed first; the manager is the parent
    // of its replies and would otherwise delete it before the unique_ptr does.
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(gateway().baseUrl() + u"/rest/v1/rpc/espera_lenta"_qs));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_qs);
    request.setRawHeader("apikey", http().key().toUtf8());
    request.setRawHeader("Authorization", "Bearer " + admin().toUtf8());
    std::unique_ptr<QNetworkReply> slow(nam.post(request, QByteArray("{}")));
    // Polls until PostgreSQL reports the call as running; without this the quick read might be
    // served before the slow one had reached the database and prove nothing. The polling query
    // contains the same name in its own text, so its backend is excluded by pid.
    ASSERT_TRUE(TestSupport::waitUntil([&] { // the slow call is under way
        return db().scalar("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND "
                           "query LIKE '%espera_lenta%' AND pid <> pg_backend_pid()") != "0";
    }));

    const Reply fast = http().get(u"/rest/v1/productos?select=id&limit=1"_qs, admin());
    EXPECT_EQ(fast.status, 200) << fast.body.toStdString();
    // The lock is still held here, so the slow call cannot have completed normally. Releasing it
    // must come after this check.
    EXPECT_FALSE(slow->isFinished()) << "the quick read waited for the slow one";

    ASSERT_TRUE(holderRuns("SELECT pg_advisory_unlock(7301)"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return slow->isFinished(); }, 10s));
    EXPECT_EQ(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
        << slow->readAll().toStdString();
}

// A name asked for a moment before it was made is found once it exists: the miss before it does
// not keep the old picture of the schema.
TEST_F(ServicesTest, ATableOrFunctionMadeRightAfterAMissIsFound)
{
    struct Case
    {
        // target is requested with method both before and after the SQL in create has run.
        const char *name;
        QString target;
        QByteArray method;
        const char *create;
    };
    // The CREATE statements have no OR REPLACE or IF NOT EXISTS, so they need a database in which
    // these names are not yet taken. The table stays empty, and reading it still gives 200.
    const Case cases[] = {
        {"function", u"/rest/v1/rpc/recien_hecha"_qs, "POST",
         "CREATE FUNCTION public.recien_hecha() RETURNS integer LANGUAGE sql AS $$ SELECT 7 $$; "
         "GRANT EXECUTE ON FUNCTION public.recien_hecha() TO authenticated;"},
        {"table", u"/rest/v1/recien_hecha_t?select=id"_qs, "GET",
         "CREATE TABLE public.recien_hecha_t (id integer PRIMARY KEY); "
         "GRANT SELECT ON public.recien_hecha_t TO authenticated;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = c.method == "POST" ? QByteArray("{}") : QByteArray();
        const Headers json = {{"Content-Type", "application/json"}};
        EXPECT_EQ(http().send(c.method, c.target, body, admin(), json).status, 404);
        db().exec(c.create);
        const Reply found = http().send(c.method, c.target, body, admin(), json);
        EXPECT_EQ(found.status, 200) << found.body.toStdString();
    }
}

// A change reaches the subscriber of its business and nobody else.
TEST_F(ServicesTest, RealtimeDeliversChangesOnlyToMembers)
{
    auto connectAs = [&](const QString &token, const char *topic, std::vector<QString> *inbox) {
        return joinChannel(token, topic, {"gastos_dia"}, inbox);
    };
    // One inbox per connection, declared before the sockets that write to them.
    std::vector<QString> inboxA, inboxB, inboxCashier;
    QWebSocket *a = connectAs(admin(), "realtime:balance", &inboxA);
    QWebSocket *b = connectAs(adminB(), "realtime:balance", &inboxB);
    QWebSocket *cashier =
        connectAs(tokenFor("caja.a@prueba.test"), "realtime:balance", &inboxCashier);
    const Json reply = Json::parse(inboxA.at(0).toStdString());
    EXPECT_EQ(reply[3], "phx_reply");
    EXPECT_EQ(reply[4]["status"], "ok");
    // The server assigns an id to the binding when the channel is joined, and each change must
    // name that id so that the client can tell which binding it belongs to.
    const auto bindingId = reply[4]["response"]["postgres_changes"][0]["id"];
    EXPECT_TRUE(bindingId.is_number());
    // A heartbeat belongs to no channel, so its join reference is null and its topic is "phoenix".
    // The wait looks only at the number of texts: the join's reply plus at least two more.
    a->sendTextMessage(QStringLiteral(R"([null,"9","phoenix","heartbeat",{}])"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return inboxA.size() >= 3; }, 5s));

    auto changes = [](const std::vector<QString> &inbox) { return int(changesIn(inbox).size()); };
    const std::string expense = "e0000000-0000-4000-8000-000000000001";
    db().exec("INSERT INTO gastos_dia (id, tenant_id, nombre, monto) VALUES ('" + expense + "', '" +
              Ids::tenantA + "', 'Luz', 100)");
    // Waits for the insert to arrive before deleting the row, so the two events are counted
    // separately: 1 after the insert, 2 after the delete.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return changes(inboxA) == 1; }, 5s));
    db().exec("DELETE FROM gastos_dia WHERE id = '" + expense + "'");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return changes(inboxA) == 2; }, 5s));
    // That nothing arrived can only be shown by allowing time for it. Once A has both events, the
    // other two connections get another 300 ms before their counts are read.
    TestSupport::spin(300ms);
    EXPECT_EQ(changes(inboxB), 0);
    EXPECT_EQ(changes(inboxCashier), 0); // day expenses are for managers only
    for (const QString &m : inboxA)
        if (m.contains(u"\"postgres_changes\",{\"ids\""_qs)) {
            const Json ev = Json::parse(m.toStdString());
            EXPECT_EQ(ev[4]["ids"][0], bindingId);
            EXPECT_EQ(ev[4]["data"]["table"], "gastos_dia");
            // A deleted row has no new state, so its values are in old_record; an insert carries
            // them in record.
            const Json &row = ev[4]["data"]["type"] == "DELETE" ? ev[4]["data"]["old_record"]
                                                                : ev[4]["data"]["record"];
            EXPECT_EQ(row["id"], expense);
        }
    const std::vector<QWebSocket *> sockets{a, b, cashier};
    for (QWebSocket *ws : sockets)
        ws->close();
    // Closing finishes only while the event loop runs, so the sockets are deleted after all three
    // report being unconnected.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(sockets.begin(), sockets.end(), [](QWebSocket *ws) {
                return ws->state() == QAbstractSocket::UnconnectedState;
            });
        },
        5s));
    for (QWebSocket *ws : sockets)
        delete ws;
}

// The businesses screen's channels bind the five tables that move money without a row filter: each
// change, insert or delete, still reaches only the owner of its own business.
TEST_F(ServicesTest, RealtimeMoneyChannelsHearOnlyTheirOwnBusiness)
{
    const std::vector<const char *> tables = {"ventas", "movimientos_inventario", "compras_insumos",
                                              "gastos_mensuales", "gastos_dia"};
    const std::string b = Ids::tenantB;
    struct Case
    {
        // change inserts one row and undo deletes that same row. Both are events the owner must
        // hear, and undo also clears the way for the next topic, which inserts the same fixed ids
        // again.
        const char *table;
        std::string change, undo;
    };
    const std::string sale = "e0000000-0000-4000-8000-0000000000d1";
    // Every row belongs to business B, so B's admin is the one who should hear them and A's admin
    // should hear none.
    const std::vector<Case> cases = {
        {"ventas",
         "INSERT INTO ventas (id, tenant_id, sucursal_id, usuario_id, origen, creado_en, subtotal, "
         "descuento, total, pagado) VALUES ('" +
             sale + "', '" + b + "', '" + Ids::branchB + "', '" + Ids::adminB +
             "', 'online', now(), 10, 0, 10, 10)",
         "DELETE FROM ventas WHERE id = '" + sale + "'"},
        {"movimientos_inventario",
         "INSERT INTO movimientos_inventario (id, tenant_id, sucursal_id, producto_id, tipo, "
         "cantidad, costo_unitario) VALUES ('e0000000-0000-4000-8000-0000000000d2', '" +
             b + "', '" + Ids::branchB + "', '" + Ids::secretB + "', 'compra', 2, 5)",
         "DELETE FROM movimientos_inventario WHERE id = 'e0000000-0000-4000-8000-0000000000d2'"},
        {"compras_insumos",
         "INSERT INTO compras_insumos (id, tenant_id, concepto, monto) VALUES "
         "('e0000000-0000-4000-8000-0000000000d3', '" +
             b + "', 'Gas', 300)",
         "DELETE FROM compras_insumos WHERE id = 'e0000000-0000-4000-8000-0000000000d3'"},
        {"gastos_mensuales",
         "INSERT INTO gastos_mensuales (id, tenant_id, concepto, monto, desde) VALUES "
         "('e0000000-0000-4000-8000-0000000000d4', '" +
             b + "', 'Renta', 900, '2026-01-01')",
         "DELETE FROM gastos_mensuales WHERE id = 'e0000000-0000-4000-8000-0000000000d4'"},
        {"gastos_dia",
         "INSERT INTO gastos_dia (id, tenant_id, nombre, monto) VALUES "
         "('e0000000-0000-4000-8000-0000000000d5', '" +
             b + "', 'Luz', 100)",
         "DELETE FROM gastos_dia WHERE id = 'e0000000-0000-4000-8000-0000000000d5'"},
    };
    for (const char *topic : {"realtime:balance", "realtime:neto_mensual"}) {
        SCOPED_TRACE(topic);
        std::vector<QString> inboxA, inboxB;
        QWebSocket *a = joinChannel(admin(), topic, tables, &inboxA);
        QWebSocket *owner = joinChannel(adminB(), topic, tables, &inboxB);
        // Counts the changes B has received on this topic. It starts again at 0 for each topic
        // because the inboxes are new, and ends at 10: five tables, two statements each.
        size_t heard = 0;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.table);
            for (const std::string &sql : {c.change, c.undo}) {
                db().exec(sql);
                // Waiting for exactly one more change after each statement keeps events and
                // statements in step, so the last change in the inbox is the one just caused. A
                // second event for the same statement would push a later count past its target and
                // time out.
                ASSERT_TRUE(TestSupport::waitUntil(
                    [&] { return changesIn(inboxB).size() == heard + 1; }, 5s));
                ++heard;
                EXPECT_EQ(changesIn(inboxB).back()[4]["data"]["table"], c.table);
            }
        }
        // A change of A's own business is heard, and it is all A has heard.
        db().exec("INSERT INTO gastos_dia (id, tenant_id, nombre, monto) VALUES "
                  "('e0000000-0000-4000-8000-0000000000d6', '" +
                  std::string(Ids::tenantA) + "', 'Agua', 30)");
        // A's own insert and delete show that its channel works, so its silence during B's ten
        // changes means something.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !changesIn(inboxA).empty(); }, 5s));
        db().exec("DELETE FROM gastos_dia WHERE id = 'e0000000-0000-4000-8000-0000000000d6'");
        ASSERT_TRUE(TestSupport::waitUntil([&] { return changesIn(inboxA).size() >= 2; }, 5s));
        TestSupport::settle();
        // Exactly two: if B's ten changes had reached A as well, the size would be 12. The count
        // matters more than the table names, because B's gastos_dia events carry the same table
        // name.
        ASSERT_EQ(changesIn(inboxA).size(), 2u);
        for (const Json &change : changesIn(inboxA))
            EXPECT_EQ(change[4]["data"]["table"], "gastos_dia");
        for (QWebSocket *ws : {a, owner})
            ws->close();
        TestSupport::spin(50ms);
        delete a;
        delete owner;
    }
}

TEST_F(ServicesTest, RealtimeRefusesMissingKeysAndExpiredTokens)
{
    QWebSocket ws;
    // This address has no apikey, the only difference from the connection opened further down.
    ws.open(QUrl(gateway().baseUrl().replace(u"http"_qs, u"ws"_qs) +
                 u"/realtime/v1/websocket?vsn=2.0.0"_qs));
    bool ended = false;
    // Connecting the signal after open() misses nothing, because the outcome is delivered only
    // once the event loop runs, which first happens in the wait below.
    QObject::connect(&ws, &QWebSocket::disconnected, &ws, [&] { ended = true; });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ended; }, 5s));
    EXPECT_NE(ws.state(), QAbstractSocket::ConnectedState);
    // Declared before the socket, so it is destroyed after it and the handler never writes to a
    // list that is gone.
    std::vector<QString> inbox;
    QWebSocket ok;
    QObject::connect(&ok, &QWebSocket::textMessageReceived, &ok,
                     [&](const QString &m) { inbox.push_back(m); });
    ok.open(QUrl(gateway().baseUrl().replace(u"http"_qs, u"ws"_qs) +
                 u"/realtime/v1/websocket?apikey="_qs + http().key() + u"&vsn=2.0.0"_qs));
    // With a valid key the connection itself is accepted, so the refusal below concerns the join
    // and its token.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return ok.state() == QAbstractSocket::ConnectedState; }, 5s));
    // exp counts seconds of Unix time, so 1000 is long past. The user and role are those of a real
    // admin, which leaves expiry as the reason for the refusal.
    const QString expired =
        signedToken({{"sub", Ids::adminA}, {"role", "authenticated"}, {"exp", 1000}});
    ok.sendTextMessage(QString::fromStdString(
        Json::array({"1",
                     "1",
                     "realtime:x",
                     "phx_join",
                     {{"config", Json::object()}, {"access_token", expired.toStdString()}}})
            .dump()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !inbox.empty(); }, 5s));
    // The refusal comes as an ordinary reply on the open socket, with "error" in the payload where
    // a successful join has "ok".
    EXPECT_EQ(Json::parse(inbox[0].toStdString())[4]["status"], "error");
    ok.close();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return ok.state() == QAbstractSocket::UnconnectedState; }, 5s));
}

} // namespace
