// The public booking page's functions over HTTP with the public key only: a customer books without
// an account, and every attack on them is refused with nothing of another customer or business
// read or changed.
#include "rawclient.h"
#include "standinfixture.h"

#include <QCryptographicHash>
#include <QUrl>

#include <functional>
#include <future>
#include <set>

using namespace StandInTests;

namespace {

// The ids are fixed instead of generated so that the SQL in SetUpTestSuite, the request parameters
// and the expectations can all name the same rows.
constexpr char ChairA[] = "a0000000-0000-4000-8000-000000000601";   // every day 09:00-18:00
constexpr char RetiredA[] = "a0000000-0000-4000-8000-000000000602"; // inactive, every day
constexpr char CutA[] = "a0000000-0000-4000-8000-000000000611";     // 30 min, $120
constexpr char MassageA[] = "a0000000-0000-4000-8000-000000000612"; // 45 min, $350.50
constexpr char ClosedA[] = "a0000000-0000-4000-8000-000000000613";  // inactive service
constexpr char LupitaA[] = "a0000000-0000-4000-8000-000000000621";  // phone "55 1234-5678"
constexpr char ChairB[] = "b0000000-0000-4000-8000-000000000601";
constexpr char CutB[] = "b0000000-0000-4000-8000-000000000611";
constexpr char ClosedPortal[] = "c0000000-0000-4000-8000-0000000006a1"; // page switched off
constexpr char NoBook[] = "c0000000-0000-4000-8000-0000000006a2";       // appointment book off
constexpr char TextTrue[] = "c0000000-0000-4000-8000-0000000006a3";     // portal.activo is "true"
// Written to businesses A and B as their time zone and used by localStart and localDate to work
// out expected times, so the two sides agree. The test about offsets also spells out "-06:00" by
// hand, which has to stay this zone's offset.
constexpr char Zone[] = "America/Mexico_City";

// Whether the SHA-256 of seed + n (UTF-8, lower-case hex) begins with `zeros` "0".
bool answers(const std::string &seed, int zeros, qint64 n)
{
    // The number follows the seed in decimal with nothing between them: seed "ab" and n 7 hash the
    // text "ab7". Each zero asked for is one hex digit, or four bits, so at four zeros about one
    // number in 65,536 passes.
    const QByteArray text = QByteArray::fromStdString(seed) + QByteArray::number(n);
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256)
        .toHex()
        .startsWith(QByteArray(zeros, '0'));
}

// Counts up from 0 and returns the smallest number that passes, which at four zeros takes about
// 65,536 hashes on average. With `zeros` 0 the first try passes, so a reply that lacks its
// difficulty yields 0 at once instead of a long search.
qint64 solve(const std::string &seed, int zeros)
{
    qint64 n = 0;
    while (!answers(seed, zeros, n))
        ++n;
    return n;
}

// Folds a reply into one string that a test can compare, such as "P0001:Escribe tu nombre." It
// looks at the body only: whatever is not a JSON object with a "code", a list of slots for
// example, gives "ok" whatever the HTTP status was, so tests that care about the status check it
// apart.
std::string errorOf(const Reply &r)
{
    const Json j = r.json();
    if (!j.is_object() || !j.contains("code"))
        return "ok";
    return j.value("code", "") + ":" + j.value("message", "");
}

// Businesses A and B take bookings (a chair each, every day 09:00-18:00); A also has a retired
// chair, an inactive service and a customer with a phone. Three more businesses do not take
// bookings, each for another reason.
class PortalStandIn : public StandInTest
{
protected:
    // Seeds the rows once for the whole suite; SetUp then clears only what the tests themselves
    // pile up. A test that changes a seeded row or a setting therefore has to put it back, as the
    // last test does.
    static void SetUpTestSuite()
    {
        StandInTest::SetUpTestSuite();
        // With no server there is no database to seed, and the statements below would have nothing
        // to run on.
        if (!s_server)
            return;
        const std::string a = Ids::tenantA, b = Ids::tenantB;
        // Both switches are JSON booleans. The three closed businesses each depart from this in
        // one point: ClosedPortal has no "portal" part, NoBook has "agenda" false, and TextTrue
        // has the text "true" where the boolean belongs.
        const std::string on = R"({"modulos": {"agenda": true}, "portal": {"activo": true}})";
        // The hours come from crossing three chairs with generate_series(0, 6), one row per
        // weekday, so 21 rows. The retired chair gets the same hours as the active ones on
        // purpose: if it is missing from the offered slots, that is because it is inactive and not
        // because it has no hours. B's service carries "secreto" in its name so that a leak of it
        // can be found by a text search.
        db().exec(
            "UPDATE public.tenants SET configuracion = '" + on + "', zona_horaria = '" + Zone +
            "' WHERE id IN ('" + a + "', '" + b +
            "');"
            "INSERT INTO public.tenants (id, nombre, giro_negocio, configuracion) VALUES ('" +
            ClosedPortal + "', 'Sin portal', 'barberia', '{\"modulos\": {\"agenda\": true}}'), ('" +
            NoBook +
            "', 'Sin agenda', 'barberia', '{\"modulos\": {\"agenda\": false}, \"portal\": " +
            "{\"activo\": true}}'), ('" + TextTrue +
            "', 'Texto', 'barberia', '{\"modulos\": {\"agenda\": true}, \"portal\": {\"activo\": "
            "\"true\"}}');"
            "INSERT INTO public.recursos (id, tenant_id, sucursal_id, nombre, activo) VALUES ('" +
            ChairA + "', '" + a + "', '" + Ids::branchA + "', 'Silla 1', true), ('" + RetiredA +
            "', '" + a + "', '" + Ids::branchA + "', 'Vieja', false), ('" + ChairB + "', '" + b +
            "', '" + Ids::branchB +
            "', 'Silla B', true);"
            "INSERT INTO public.disponibilidad_recurso (tenant_id, recurso_id, dia_semana, "
            "hora_inicio, hora_fin) SELECT v.t::uuid, v.r::uuid, d, '09:00', '18:00' FROM (VALUES "
            "('" +
            a + "', '" + ChairA + "'), ('" + a + "', '" + RetiredA + "'), ('" + b + "', '" +
            ChairB +
            "')) v (t, r), generate_series(0, 6) d;"
            "INSERT INTO public.servicios (id, tenant_id, nombre, duracion_minutos, precio, "
            "activo) VALUES ('" +
            CutA + "', '" + a + "', 'Corte', 30, 120, true), ('" + MassageA + "', '" + a +
            "', 'Masaje', 45, 350.50, true), ('" + ClosedA + "', '" + a +
            "', 'Ya no', 30, 10, false), ('" + CutB + "', '" + b +
            "', 'Corte secreto B', 30, 90, true);"
            "INSERT INTO public.clientes (id, tenant_id, nombre, telefono, email) VALUES ('" +
            LupitaA + "', '" + a + "', 'Lupita Secreta', '55 1234-5678', 'lupita@secreta.mx');");
    }

    // Cleared counts matter because the tests call from the same address and would otherwise use
    // up each other's limits. Customers are not deleted here, so the test that counts new
    // customers does so by a phone number no other test uses.
    void SetUp() override
    {
        StandInTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the database is used.
        if (HasFatalFailure())
            return;
        // Each test starts with no counted calls and an empty book.
        db().exec("DELETE FROM privado.limites; DELETE FROM public.citas;");
    }

    // Returns the reply whatever its status, since most tests want to look at a refusal.
    static Reply call(const char *function, const Json &params)
    {
        return http().post(u"/rest/v1/rpc/"_qs + QString::fromLatin1(function), params);
    }
    // The bytes of a call with the public key, for a client of a chosen address.
    static QByteArray rawCall(const char *function, const Json &params)
    {
        // The body is turned into UTF-8 bytes first because Content-Length counts bytes, not
        // characters: "Ana López" has 9 characters but takes 10 bytes. A length counted in
        // characters would cut the JSON short.
        const QByteArray body = QByteArray::fromStdString(params.dump());
        const QByteArray key = http().key().toUtf8();
        return "POST /rest/v1/rpc/" + QByteArray(function) +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + key + "\r\nAuthorization: Bearer " +
               key + "\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    // QUrl gives -1 for a URL without an explicit port, so the gateway's base URL has to name one.
    static quint16 port() { return quint16(QUrl(gateway().baseUrl()).port()); }
    static RawResponse callFrom(const char *address, const char *function, const Json &params)
    {
        // Built before the lambda, so that http() is used on the test's own thread and the lambda
        // only needs the finished bytes.
        const QByteArray request = rawCall(function, params);
        return offThread([&] {
            RawClient c(port(), address);
            c.send(request);
            return c.read();
        });
    }

    // An instant of a business date `days` from today at a local time, as the backend writes it.
    static std::string localStart(int days, const char *time)
    {
        // Takes today's date in the business's zone, adds the days and the time, reads the result
        // as local time there and writes that instant in UTC. At an offset of -06:00, "10:00"
        // becomes "T16:00:00+00:00" on the same date. Starting from the UTC date would be a day
        // ahead during the local evening. Tests compare this text directly with replies, so its
        // format must match the backend's to the letter.
        return db().scalar(std::string("SELECT to_char(((now() AT TIME ZONE '") + Zone +
                           "')::date + " + std::to_string(days) + " + time '" + time +
                           "') AT TIME ZONE '" + Zone +
                           "' AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"+00:00\"')");
    }
    static std::string localDate(int days)
    {
        // The day count is added to a date, so it moves by calendar days in the business's zone;
        // -1 is yesterday there.
        return db().scalar(std::string("SELECT ((now() AT TIME ZONE '") + Zone + "')::date + " +
                           std::to_string(days) + ")::text");
    }

    // The seed is kept beside its answer because the case of a wrong solution has to test further
    // numbers against it.
    struct Challenge
    {
        std::string id;
        std::string seed;
        qint64 answer = 0;
    };
    // A fresh challenge of `tenant`, solved.
    static Challenge solvedChallenge(const char *tenant)
    {
        // These are EXPECT checks because the fatal ASSERT kind can only be used in functions that
        // return void. A test therefore goes on after a bad reply, and the defaults in the return
        // value (empty seed, difficulty 0) let solve finish at once.
        const Reply r = call("portal_reto", {{"p_tenant_id", tenant}});
        const Json j = r.json();
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_EQ(j.value("dificultad", -1), 4) << r.body.toStdString();
        EXPECT_EQ(j.value("semilla", "").size(), 32u) << r.body.toStdString();
        return {j.value("id", ""), j.value("semilla", ""),
                solve(j.value("semilla", ""), j.value("dificultad", 0))};
    }

    // A booking of A's chair for a cut a week from now at 10:00, by a new customer.
    static Json booking(const std::string &start = localStart(7, "10:00"))
    {
        // The default start is worked out anew on each call, with a database query. The phone
        // comes down to the digits 5598765432, the form in which the first test expects it stored,
        // and the empty e-mail is expected to be stored as NULL. The challenge fields are left
        // out: book adds them, or the test does.
        return {{"p_tenant_id", Ids::tenantA},
                {"p_servicio_id", CutA},
                {"p_recurso_id", ChairA},
                {"p_inicio", start},
                {"p_nombre", "Ana López"},
                {"p_telefono", "(55) 9876.5432"},
                {"p_email", ""}};
    }
    // `params` is a copy, so a caller can alter its own object and book again without carrying
    // over an old challenge.
    static Reply book(Json params)
    {
        // A booking uses up its challenge, so each call gets a new one. It is a challenge of
        // business A whatever p_tenant_id says; a booking for another business has to fetch its
        // own and go through call.
        const Challenge c = solvedChallenge(Ids::tenantA);
        params["p_reto"] = c.id;
        params["p_solucion"] = c.answer;
        return call("portal_reservar", params);
    }

    // Every row of the tables the page may touch, of business A (`op` "=") or of every other
    // one ("<>"), as one digest, to tell whether anything changed.
    static std::string rowsOf(const char *op)
    {
        // The operator goes straight into the SQL text, so "=" and "<>" split the rows between A
        // and the rest. A row whose business is NULL would match neither.
        const std::string is = std::string(" ") + op + " '" + Ids::tenantA + "'";
        // Each row becomes JSON text and the texts are sorted before hashing, so the digest
        // depends on content and not on the order in which rows are read. With no rows string_agg
        // gives NULL, which coalesce turns into an empty text.
        std::string sql = "SELECT md5(coalesce(string_agg(x, '|' ORDER BY x), '')) FROM ("
                          "SELECT to_jsonb(t)::text x FROM public.tenants t WHERE id" +
                          is;
        // A table added here needs a tenant_id column. The audit table is included, so a refused
        // call that left an audit row would show as a change; the counters and challenges in
        // `privado` are not, as refused calls do alter those.
        for (const char *table :
             {"citas", "clientes", "servicios", "recursos", "disponibilidad_recurso", "auditoria"})
            sql += std::string(" UNION ALL SELECT to_jsonb(t)::text FROM public.") + table +
                   " t WHERE tenant_id" + is;
        return db().scalar(sql + ") s");
    }
};

TEST_F(PortalStandIn, ACustomerBooksAFreeSlotThatLandsInTheBookAsAPendingPortalAppointment)
{
    const Reply business = call("portal_negocio", {{"p_tenant_id", Ids::tenantA}});
    // Fatal, so that a failed call stops the test with its body printed instead of going on to the
    // comparison.
    ASSERT_EQ(business.status, 200) << business.body.toStdString();
    // Only the name and the active services, with the four fields the page reads.
    EXPECT_EQ(business.json(),
              Json::parse(std::string(R"({"nombre": "Negocio A", "servicios": [
                  {"id": ")") +
                          CutA + R"(", "nombre": "Corte", "precio": 120, "duracion_minutos": 30},
                  {"id": ")" +
                          MassageA +
                          R"(", "nombre": "Masaje", "precio": 350.5, "duracion_minutos": 45}]})"))
        << business.body.toStdString();

    const Reply day =
        call("portal_disponibilidad",
             {{"p_tenant_id", Ids::tenantA}, {"p_servicio_id", CutA}, {"p_fecha", localDate(7)}});
    ASSERT_EQ(day.status, 200) << day.body.toStdString();
    // The last start is 17:30 because a 30-minute cut then ends exactly at closing time, 18:00.
    // That makes 18 starts, and the retired chair, which has the same hours, would double them if
    // it were offered.
    const Json offered = day.json();
    // 09:00 to 17:30 every half hour, of the active chair only.
    ASSERT_EQ(offered.size(), 18u) << day.body.toStdString();
    // The count of three covers the two fields checked below and "inicio"; a further field would
    // fail here.
    for (const Json &s : offered) {
        EXPECT_EQ(s.size(), 3u) << s.dump();
        EXPECT_EQ(s.value("recurso_id", ""), ChairA);
        EXPECT_EQ(s.value("recurso_nombre", ""), "Silla 1");
    }
    // The list is expected in order of time: 09:00, 09:30, then 10:00 at index 2.
    const std::string start = offered[2].value("inicio", "");
    EXPECT_EQ(start, localStart(7, "10:00"));

    // The start is sent back as received; the phone is written with brackets and dots.
    const Reply booked = book(booking(start));
    ASSERT_EQ(booked.status, 200) << booked.body.toStdString();
    const Json answer = booked.json();
    // The names are collected into a set and compared whole, so an extra field in the answer, such
    // as something about the customer, fails just as a missing one does.
    std::set<std::string> keys;
    for (auto it = answer.begin(); it != answer.end(); ++it)
        keys.insert(it.key());
    EXPECT_EQ(keys, (std::set<std::string>{"id", "inicio", "fin", "recurso_nombre", "servicio"}));
    EXPECT_EQ(answer.value("inicio", ""), start);
    EXPECT_EQ(answer.value("fin", ""), localStart(7, "10:30"));
    EXPECT_EQ(answer.value("servicio", ""), "Corte");

    // Reads the stored rows as one text in PostgreSQL's row format: the name is quoted because it
    // holds a space, and the final "t" means the e-mail is NULL. The request names no branch, so
    // the expected one is the branch the chair was seeded with.
    EXPECT_EQ(db().scalar("SELECT row(c.estado, c.origen, c.sucursal_id, cl.nombre, cl.telefono, "
                          "cl.email IS NULL)::text FROM public.citas c JOIN public.clientes cl ON "
                          "cl.id = c.cliente_id WHERE c.id = '" +
                          answer.value("id", "") + "' AND c.tenant_id = '" + Ids::tenantA + "'"),
              std::string("(pendiente,portal,") + Ids::branchA + ",\"Ana López\",5598765432,t)");
    // The booked slot is no longer offered, neither to the page nor to the book.
    const Reply after =
        call("portal_disponibilidad",
             {{"p_tenant_id", Ids::tenantA}, {"p_servicio_id", CutA}, {"p_fecha", localDate(7)}});
    // One slot fewer than the 18 above; the text search that follows makes sure the missing one is
    // the slot just booked.
    EXPECT_EQ(after.json().size(), 17u);
    EXPECT_EQ(after.body.indexOf(QByteArray::fromStdString(start)), -1);
}

TEST_F(PortalStandIn, AKnownPhoneBooksForItsCustomerWithoutReadingOrChangingThem)
{
    // Lupita's phone written another way, with another name and e-mail: the appointment is hers,
    // her record stays as it was and nothing of it comes back.
    const std::string lupita =
        std::string("SELECT to_jsonb(c)::text FROM public.clientes c WHERE id = '") + LupitaA + "'";
    // The whole row as text, so a change to any column is noticed, not only to the name and e-mail
    // sent below.
    const std::string before = db().scalar(lupita);
    Json params = booking();
    // Without spaces and dots this is 5512345678, the same digits as the stored "55 1234-5678".
    // The match therefore has to be made on digits and not on the text as typed.
    params["p_telefono"] = " 55.1234.5678 ";
    // The quote and the SQL after it would break or extend a statement that pasted the name into
    // its text.
    params["p_nombre"] = "Otra Persona'); DELETE FROM clientes; --";
    params["p_email"] = "otra@persona.mx";
    const Reply r = book(params);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.body.indexOf("Lupita"), -1) << r.body.toStdString();
    EXPECT_EQ(r.body.indexOf("5678"), -1) << r.body.toStdString();
    EXPECT_EQ(db().scalar("SELECT cliente_id::text FROM public.citas WHERE id = '" +
                          r.json().value("id", "") + "'"),
              LupitaA);
    EXPECT_EQ(db().scalar(lupita), before);

    // A new phone makes a new customer of the business with the name as typed (trimmed).
    params["p_telefono"] = "5500000001";
    // The first booking holds 10:00, so the second needs another slot.
    params["p_inicio"] = localStart(7, "11:00");
    // Forty "x" and forty "ñ" are 80 characters but 120 bytes, since "ñ" takes two in UTF-8. The
    // name is accepted only if the limit counts characters. With the spaces around it 82 are sent,
    // so it must also be trimmed before it is measured.
    std::string eighty(40, 'x');
    for (int i = 0; i < 40; ++i)
        eighty += "ñ";
    params["p_nombre"] = " " + eighty + " ";
    const Reply second = book(params);
    ASSERT_EQ(second.status, 200) << second.body.toStdString();
    EXPECT_EQ(db().scalar(std::string("SELECT count(*) FROM public.clientes WHERE tenant_id = '") +
                          Ids::tenantA + "' AND telefono = '5500000001' AND nombre = '" + eighty +
                          "'"),
              "1");
}

TEST_F(PortalStandIn, StartsAreCheckedAgainWhateverOffsetTheyCarry)
{
    // The same instant written in the business's own offset books the slot; a second booking of
    // it is told the slot is taken, so the page reloads the day.
    const std::string utc = localStart(8, "12:00");
    // Gives the local wall time and appends the offset by hand: 18:00 UTC becomes
    // "T12:00:00-06:00". The reply is then expected to give the start back in UTC.
    const std::string local =
        db().scalar("SELECT to_char(timestamptz '" + utc + "' AT TIME ZONE '" + Zone +
                    "', 'YYYY-MM-DD\"T\"HH24:MI:SS') || '-06:00'");
    const Reply first = book(booking(local));
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    EXPECT_EQ(first.json().value("inicio", ""), utc);
    // The second booking uses the UTC form of the same instant and another phone, so the clash can
    // only be found by comparing instants, and no rule about one phone's bookings comes into play.
    Json again = booking(utc);
    again["p_telefono"] = "5500000002";
    EXPECT_EQ(errorOf(book(again)), "23P01:Ese horario ya está ocupado para este recurso.");
    // A 45-minute massage starting half an hour earlier would run into it.
    again["p_servicio_id"] = MassageA;
    // From 11:30 the massage lasts until 12:15 and overlaps the cut booked from 12:00 to 12:30,
    // although the two starts differ.
    again["p_inicio"] = localStart(8, "11:30");
    EXPECT_EQ(errorOf(book(again)), "23P01:Ese horario ya está ocupado para este recurso.");
}

TEST_F(PortalStandIn, OfEightConcurrentBookingsOfOneSlotOneIsKept)
{
    // Eight customers press "Reservar" on the same free slot at once: one gets it, the others are
    // told it is taken (so their pages reload the day), and the book holds one appointment.
    const std::string start = localStart(11, "13:00");
    // Every request is complete before the first is sent. Solving a challenge takes a varying
    // time, and doing it inside the threads would spread the bookings out so that they might no
    // longer meet.
    std::vector<QByteArray> requests;
    for (int i = 0; i < 8; ++i) {
        Json params = booking(start);
        // Phones 5500000210 to 5500000217, one per customer, so that no limit on a single phone
        // refuses a booking. Eight bookings also stay below the ten an address may make.
        params["p_telefono"] = "55000002" + std::to_string(10 + i);
        const Challenge c = solvedChallenge(Ids::tenantA);
        params["p_reto"] = c.id;
        params["p_solucion"] = c.answer;
        requests.push_back(rawCall("portal_reservar", params));
    }
    const std::vector<RawResponse> answers = offThread([&] {
        std::vector<std::future<RawResponse>> sent;
        // launch::async gives each request a thread of its own; without it the calls could be put
        // off until get() and run one after another. The lambda refers to an element of
        // `requests`, which therefore must not change until all the answers are in.
        for (const QByteArray &request : requests)
            sent.push_back(std::async(std::launch::async, [&request] {
                RawClient c(port());
                c.send(request);
                return c.read();
            }));
        std::vector<RawResponse> out;
        for (auto &f : sent)
            out.push_back(f.get());
        return out;
    });
    // Each answer must be either a success or the exact clash error, so a timeout, a server error
    // or a refusal by a limit fails the test instead of passing for a lost race.
    int booked = 0;
    for (const RawResponse &r : answers) {
        if (r.status == 200) {
            ++booked;
            continue;
        }
        const Json j = Json::parse(r.body.toStdString(), nullptr, false);
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        EXPECT_EQ(j.value("code", ""), "23P01") << r.body.toStdString();
        EXPECT_EQ(j.value("message", ""), "Ese horario ya está ocupado para este recurso.");
    }
    EXPECT_EQ(booked, 1);
    // Asks the table as well, since the answers alone would not show a second appointment stored
    // behind a refusal.
    EXPECT_EQ(db().scalar(std::string("SELECT count(*) FROM public.citas WHERE recurso_id = '") +
                          ChairA + "' AND fecha_inicio = '" + start + "'"),
              "1");
}

TEST_F(PortalStandIn, AFourthPendingBookingOfOnePhoneIsRefused)
{
    // All four bookings use the same phone but different free slots, so a clash cannot be what
    // refuses the fourth. Four also stay below the five attempts after which the phone's own limit
    // answers with another code.
    for (const char *time : {"09:00", "09:30", "10:00"})
        ASSERT_EQ(book(booking(localStart(9, time))).status, 200);
    EXPECT_EQ(errorOf(book(booking(localStart(9, "10:30")))),
              "P0001:Ya tienes citas pendientes con este negocio.");
}

TEST_F(PortalStandIn, EveryAttackIsRefusedAndNothingOfAnyoneElseIsReadOrChanged)
{
    // A booked slot to collide with, and a challenge spent by that booking.
    Json taken = booking(localStart(10, "15:00"));
    taken["p_telefono"] = "5500000009";
    // Fetched by hand instead of through book, because a case below has to present this same id
    // and answer again.
    const Challenge used = solvedChallenge(Ids::tenantA);
    taken["p_reto"] = used.id;
    taken["p_solucion"] = used.answer;
    ASSERT_EQ(call("portal_reservar", taken).status, 200);

    // Both digests are taken after the booking above, so it belongs to the state that must still
    // be there at the end.
    const std::string others = rowsOf("<>");
    const std::string mine = rowsOf("=");
    const std::string longText(10000, 'a');
    const std::string sql = "' OR 1=1; DELETE FROM citas; --";
    const std::string badVerification = "P0001:La verificación no es válida. Intenta de nuevo.";
    const std::string badLink = "P0001:Este enlace de reservas no es válido.";
    const std::string gone = "P0001:Ese horario ya no está disponible.";
    const std::string closed = "P0001:Este negocio no tiene reservas en línea.";

    // `change` edits a good booking with a fresh challenge of A, solved, before it is sent.
    struct Case
    {
        const char *what;
        std::function<void(Json &, const Challenge &)> change;
        std::string expected;
    };
    // Each case spoils one thing in an otherwise good booking, so the expected text shows which
    // check refused it. The lambdas hold references to locals of this test and are run before it
    // ends.
    const std::vector<Case> cases = {
        {"a reused challenge",
         [&](Json &p, const Challenge &) { p["p_reto"] = used.id, p["p_solucion"] = used.answer; },
         badVerification},
        {"another business's challenge",
         [&](Json &p, const Challenge &) {
             // B's challenge is solved correctly, so the refusal comes from its belonging to
             // another business and not from its answer.
             const Challenge b = solvedChallenge(Ids::tenantB);
             p["p_reto"] = b.id, p["p_solucion"] = b.answer;
         },
         badVerification},
        {"a wrong solution",
         [](Json &p, const Challenge &c) {
             // The next number might happen to solve the challenge too, about once in 65,536
             // times, so such numbers are skipped. The 4 is the difficulty that solvedChallenge
             // checks.
             qint64 wrong = c.answer + 1;
             while (answers(c.seed, 4, wrong))
                 ++wrong;
             p["p_solucion"] = wrong;
         },
         badVerification},
        {"a negative solution", [](Json &p, const Challenge &) { p["p_solucion"] = -1; },
         badVerification},
        {"a solution that is not a number",
         [&](Json &p, const Challenge &) { p["p_solucion"] = sql; }, badVerification},
        {"an expired challenge",
         [&](Json &p, const Challenge &) {
             // Moves the expiry into the past instead of waiting for it; the answer itself stays
             // right.
             db().exec("UPDATE privado.portal_retos SET expira_en = now() - interval '1 second' "
                       "WHERE id = '" +
                       p.value("p_reto", "") + "'");
         },
         badVerification},
        {"a challenge an earlier refused call presented",
         [&](Json &p, const Challenge &) {
             // The first call fails on its phone and yet uses up the challenge. The good booking
             // sent afterwards with the same id must then fail on verification, so one solved
             // challenge cannot serve for trying out several bookings.
             Json refused = p;
             refused["p_telefono"] = "123";
             EXPECT_EQ(errorOf(call("portal_reservar", refused)),
                       "P0001:Escribe un teléfono de 10 dígitos.");
         },
         badVerification},
        {"no challenge",
         [](Json &p, const Challenge &) { p.erase("p_reto"), p.erase("p_solucion"); },
         "P0001:Falta la verificación. Intenta de nuevo."},
        {"a challenge id of SQL", [&](Json &p, const Challenge &) { p["p_reto"] = sql; },
         badVerification},
        {"an over-long challenge id", [&](Json &p, const Challenge &) { p["p_reto"] = longText; },
         badVerification},
        {"a slot outside the hours",
         [](Json &p, const Challenge &) { p["p_inicio"] = localStart(10, "03:00"); }, gone},
        {"a start off the half-hour grid",
         [](Json &p, const Challenge &) { p["p_inicio"] = localStart(10, "10:10"); }, gone},
        {"a slot already taken",
         [&](Json &p, const Challenge &) { p["p_inicio"] = taken["p_inicio"]; },
         "23P01:Ese horario ya está ocupado para este recurso."},
        {"a slot in the past",
         [](Json &p, const Challenge &) { p["p_inicio"] = localStart(-1, "10:00"); }, gone},
        {"a slot past the 60 days",
         [](Json &p, const Challenge &) { p["p_inicio"] = localStart(61, "10:00"); }, gone},
        {"a start without an offset",
         [](Json &p, const Challenge &) { p["p_inicio"] = p.value("p_inicio", "").substr(0, 19); },
         gone},
        {"a start of SQL", [&](Json &p, const Challenge &) { p["p_inicio"] = sql; }, gone},
        {"a start of 'now'", [](Json &p, const Challenge &) { p["p_inicio"] = "now"; }, gone},
        {"an over-long start", [&](Json &p, const Challenge &) { p["p_inicio"] = longText; }, gone},
        {"an inactive service", [](Json &p, const Challenge &) { p["p_servicio_id"] = ClosedA; },
         gone},
        {"another business's service",
         [](Json &p, const Challenge &) { p["p_servicio_id"] = CutB; }, gone},
        {"a service id of SQL", [&](Json &p, const Challenge &) { p["p_servicio_id"] = sql; },
         gone},
        {"an over-long service id",
         [&](Json &p, const Challenge &) { p["p_servicio_id"] = longText; }, gone},
        {"an inactive resource", [](Json &p, const Challenge &) { p["p_recurso_id"] = RetiredA; },
         gone},
        {"another business's resource",
         [](Json &p, const Challenge &) { p["p_recurso_id"] = ChairB; }, gone},
        {"a resource id of SQL", [&](Json &p, const Challenge &) { p["p_recurso_id"] = sql; },
         gone},
        {"an empty name", [](Json &p, const Challenge &) { p["p_nombre"] = " \t "; },
         "P0001:Escribe tu nombre."},
        {"a name with a line break",
         [](Json &p, const Challenge &) { p["p_nombre"] = "Ana\nLópez"; },
         "P0001:Escribe tu nombre."},
        {"a name of 81 characters",
         [](Json &p, const Challenge &) { p["p_nombre"] = std::string(81, 'n'); },
         "P0001:Tu nombre puede tener hasta 80 caracteres."},
        {"an over-long name", [&](Json &p, const Challenge &) { p["p_nombre"] = longText; },
         "P0001:Tu nombre puede tener hasta 80 caracteres."},
        {"a phone of 9 digits", [](Json &p, const Challenge &) { p["p_telefono"] = "551234567"; },
         "P0001:Escribe un teléfono de 10 dígitos."},
        {"a phone of 11 digits",
         [](Json &p, const Challenge &) { p["p_telefono"] = "55123456789"; },
         "P0001:Escribe un teléfono de 10 dígitos."},
        {"a phone of other digits",
         [](Json &p, const Challenge &) {
             // Ten Arabic-Indic digits that read 5512345678, Lupita's number. A check that took
             // any Unicode digit would count ten and accept them; only 0 to 9 may pass.
             p["p_telefono"] = "\u0665\u0665\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668";
         },
         "P0001:Escribe un teléfono de 10 dígitos."},
        {"a phone of SQL", [&](Json &p, const Challenge &) { p["p_telefono"] = sql; },
         "P0001:Escribe un teléfono de 10 dígitos."},
        {"an over-long phone", [&](Json &p, const Challenge &) { p["p_telefono"] = longText; },
         "P0001:Escribe un teléfono de 10 dígitos."},
        {"an e-mail without a domain", [](Json &p, const Challenge &) { p["p_email"] = "ana@"; },
         "P0001:Revisa tu correo."},
        {"an e-mail of SQL", [&](Json &p, const Challenge &) { p["p_email"] = sql; },
         "P0001:Revisa tu correo."},
        {"an over-long e-mail",
         [&](Json &p, const Challenge &) { p["p_email"] = longText + "@x.mx"; },
         "P0001:Revisa tu correo."},
        {"a business id of SQL", [&](Json &p, const Challenge &) { p["p_tenant_id"] = sql; },
         badLink},
        {"a business id as an object",
         [](Json &p, const Challenge &) {
             // An object where a text is expected: the answer must still be the usual sentence and
             // not an error about types.
             p["p_tenant_id"] = Json{{"id", Ids::tenantA}};
         },
         badLink},
        {"an unknown business",
         [](Json &p, const Challenge &) {
             // Well formed but belonging to no business, and answered with the same sentence as a
             // malformed id.
             p["p_tenant_id"] = "00000000-0000-4000-8000-000000000000";
         },
         badLink},
        {"a business with its page off",
         [](Json &p, const Challenge &) { p["p_tenant_id"] = ClosedPortal; }, closed},
        {"a business with its book off",
         [](Json &p, const Challenge &) { p["p_tenant_id"] = NoBook; }, closed},
        {"a page switched on by text",
         [](Json &p, const Challenge &) { p["p_tenant_id"] = TextTrue; }, closed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // There are far more cases than the ten bookings an address may make, so without this the
        // later ones would be refused by the limit and not by the check they are about.
        db().exec("DELETE FROM privado.limites");
        // 16:00 is free and stays free, because no case may succeed; only the 15:00 slot of that
        // day is taken.
        Json params = booking(localStart(10, "16:00"));
        const Challenge challenge = solvedChallenge(Ids::tenantA);
        params["p_reto"] = challenge.id;
        params["p_solucion"] = challenge.answer;
        // Applied last, so a case can replace or remove any field, the challenge included.
        c.change(params, challenge);
        const Reply r = call("portal_reservar", params);
        EXPECT_EQ(errorOf(r), c.expected) << r.body.toStdString();
        // A refusal has to be a 4xx: a 5xx would mean the input got as far as an unhandled error.
        EXPECT_GE(r.status, 400);
        EXPECT_LT(r.status, 500);
        // Pieces of the seeded rows of Lupita and of business B, looked for in the raw body so
        // that they are found in any field, including error details.
        for (const char *secret : {"Lupita", "Secreta", "secreto", "Negocio B", ChairB, CutB})
            EXPECT_EQ(r.body.indexOf(secret), -1) << r.body.toStdString();
    }
    // Compared once after all the cases, so a difference here does not tell which case made it;
    // running the cases singly would.
    EXPECT_EQ(rowsOf("<>"), others);
    EXPECT_EQ(rowsOf("="), mine);
}

TEST_F(PortalStandIn, EveryFunctionAnswersAMalformedOrClosedBusinessWithASentence)
{
    // The availability function also gets a valid service and date, so that the business id is the
    // only thing wrong with the call.
    const auto paramsOf = [](const char *function, const Json &tenant) {
        Json params = {{"p_tenant_id", tenant}};
        if (std::string(function) == "portal_disponibilidad")
            params.update({{"p_servicio_id", CutA}, {"p_fecha", localDate(1)}});
        return params;
    };
    const std::string longText(10000, '7');
    // Held as JSON values so that a number and a null are sent as such and not as text.
    const std::vector<Json> ids = {"x",
                                   "' OR 1=1 --",
                                   longText,
                                   42,
                                   nullptr,
                                   "A0000000-0000-4000-8000-0000000000A1 ",
                                   "00000000-0000-4000-8000-000000000000"};
    // Each function gets eight calls in this loop, seven ids and the closed business, which stays
    // below the 30 that the strictest of the limits tested further down for these functions
    // allows.
    for (const char *function : {"portal_negocio", "portal_disponibilidad", "portal_reto"}) {
        for (const Json &id : ids) {
            SCOPED_TRACE(std::string(function) + " " + id.dump().substr(0, 40));
            EXPECT_EQ(errorOf(call(function, paramsOf(function, id))),
                      "P0001:Este enlace de reservas no es válido.");
        }
        SCOPED_TRACE(function);
        EXPECT_EQ(errorOf(call(function, paramsOf(function, ClosedPortal))),
                  "P0001:Este negocio no tiene reservas en línea.");
    }
    // A day or service the page cannot offer has no slots, whatever it is.
    for (const Json &day : std::vector<Json>{localDate(-1), localDate(61), "2030-02-30", "mañana",
                                             longText, 20300601}) {
        // Day 61 is the first past the horizon, whose last day, 60, is checked at the end of this
        // test. The others are a date that does not exist, a word, a very long text and a number;
        // each gives an empty list with status 200, not an error. The trace is cut to 40
        // characters because of the long text.
        SCOPED_TRACE(day.dump().substr(0, 40));
        const Reply r =
            call("portal_disponibilidad",
                 {{"p_tenant_id", Ids::tenantA}, {"p_servicio_id", CutA}, {"p_fecha", day}});
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.json(), Json::array());
    }
    // An inactive service, one of another business and a malformed id all give the same empty
    // list, so the answer does not tell that B's service exists.
    for (const char *service : {ClosedA, CutB, "' OR 1=1 --"}) {
        SCOPED_TRACE(service);
        const Reply r = call(
            "portal_disponibilidad",
            {{"p_tenant_id", Ids::tenantA}, {"p_servicio_id", service}, {"p_fecha", localDate(1)}});
        EXPECT_EQ(r.json(), Json::array());
    }
    // The last day of the horizon still has slots.
    EXPECT_EQ(
        call("portal_disponibilidad",
             {{"p_tenant_id", Ids::tenantA}, {"p_servicio_id", CutA}, {"p_fecha", localDate(60)}})
            .json()
            .size(),
        18u);
}

TEST_F(PortalStandIn, RefusedCallsCountTowardsTheLimitsOfTheirAddress)
{
    // Calls that the functions refuse count as well: past each limit the address gets PT429 with
    // the seconds to wait, while another address is still served.
    struct Limit
    {
        const char *function;
        std::function<Json(int)> params; // of the i-th call
        // How many calls reach the function before the limit steps in. It has to match the
        // configured maximum, as the test expects exactly this many refusals of status 400.
        int allowed;
        const char *message;
    };
    // Each set of parameters is one the function itself refuses with 400, which keeps the two
    // kinds of refusal apart: 400 means the call was let through, 429 that the limit stopped it.
    const std::vector<Limit> limits = {
        {"portal_negocio",
         [](int) {
             return Json{{"p_tenant_id", "not a business"}};
         },
         120, "Demasiadas consultas; intenta en unos minutos."},
        {"portal_reto",
         [](int) {
             return Json{{"p_tenant_id", ClosedPortal}};
         },
         30, "Demasiadas reservas; intenta más tarde."},
        {"portal_reservar",
         [](int i) {
             // a phone of its own each time, so only the address adds up
             Json p = booking();
             // The suffix runs from 10 to 59 over the 50 calls, so it always has two digits and
             // the phone always has ten.
             p["p_telefono"] = "55000001" + std::to_string(10 + i);
             p["p_reto"] = "ninguno", p["p_solucion"] = 1;
             return p;
         },
         10, "Demasiadas reservas; intenta más tarde."},
    };
    for (const Limit &l : limits) {
        SCOPED_TRACE(l.function);
        db().exec("DELETE FROM privado.limites");
        int refusedByFunction = 0;
        Reply last;
        // Going 40 calls past the limit shows that it holds and does not let a later call through.
        for (int i = 0; i < l.allowed + 40; ++i) {
            // an address the caller names in headers changes nothing
            const QByteArray named = "10.0.0." + QByteArray::number(i % 250);
            last = http().post(u"/rest/v1/rpc/"_qs + QString::fromLatin1(l.function), l.params(i),
                               {}, {{"X-Forwarded-For", named}, {"X-Real-IP", named}});
            if (last.status == 400)
                ++refusedByFunction;
            else
                ASSERT_EQ(last.status, 429) << i << ": " << last.body.toStdString();
        }
        // An exact count: the limit may neither start a call early nor let one more pass.
        EXPECT_EQ(refusedByFunction, l.allowed);
        const Json j = last.json();
        EXPECT_EQ(j.value("code", ""), "PT429");
        EXPECT_EQ(j.value("message", ""), l.message);
        // toInt gives 0 for a missing or non-numeric hint, which fails the lower bound.
        const int wait = QString::fromStdString(j.value("hint", "")).toInt();
        EXPECT_GE(wait, 1) << last.body.toStdString();
        EXPECT_LE(wait, 3600) << last.body.toStdString();

        // The same parameters from another address must get the function's own 400, which shows
        // that the limit belongs to the address and not to the function as a whole.
        const RawResponse other = callFrom("127.0.0.2", l.function, l.params(0));
        EXPECT_EQ(other.status, 400) << other.body.toStdString();
    }
}

TEST_F(PortalStandIn, OnePhoneIsLimitedWithinABusinessWhateverItsBookingsSay)
{
    // Five refused bookings of one phone use up its day in business A; another phone, and the
    // same phone in business B, still reach the function.
    Json p = booking();
    // An id that names no challenge, so these bookings are refused and yet count. The whole test
    // makes eight calls, below the ten an address may make, so a 429 here can only come from the
    // phone.
    p["p_reto"] = "ninguno";
    p["p_solucion"] = 1;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(errorOf(call("portal_reservar", p)),
                  "P0001:La verificación no es válida. Intenta de nuevo.");
    p["p_telefono"] = "55 9876 5432"; // the same phone written otherwise
    // The count goes by the digits, so writing the number with spaces does not start a new one.
    EXPECT_EQ(call("portal_reservar", p).json().value("code", ""), "PT429");
    p["p_telefono"] = "5511112222";
    EXPECT_EQ(call("portal_reservar", p).status, 400);
    p["p_telefono"] = "5598765432";
    // The phone that is used up in A gets a plain 400 in B: the count belongs to the pair of
    // business and phone.
    p["p_tenant_id"] = Ids::tenantB;
    EXPECT_EQ(call("portal_reservar", p).status, 400);
}

TEST_F(PortalStandIn, ABusinessIsLimitedAcrossAddresses)
{
    // With a limit of four challenges an hour per business (a setting), two addresses use it up
    // between them; the business's next challenge is refused from any address, another's served.
    const char *const limit =
        "UPDATE privado.portal_limites SET maximo = %1 WHERE funcion = 'portal_reto' AND por = "
        "'negocio'";
    // Lowers the setting so that four calls are enough; "%1" is filled in by QString::arg, here
    // and again when the value is put back.
    db().exec(QString::fromLatin1(limit).arg(4).toStdString());
    // Writes 300 back in its destructor, so the setting is restored even when a check leaves the
    // test early. Otherwise the limit of four would stay for any test that runs afterwards.
    struct Restore
    {
        const char *sql;
        ~Restore() { db().exec(QString::fromLatin1(sql).arg(300).toStdString()); }
    } restore{limit};
    const Json a = {{"p_tenant_id", Ids::tenantA}};
    // Two calls from each of two addresses make exactly four, while each address is far below its
    // own limit of 30.
    for (const char *address : {"127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.2"})
        EXPECT_EQ(callFrom(address, "portal_reto", a).status, 200) << address;
    // This address has made no call before, so the refusal can only come from the business's
    // count. The same address is then served for B, which shows that it is not itself blocked.
    const RawResponse refused = callFrom("127.0.0.3", "portal_reto", a);
    EXPECT_EQ(refused.status, 429) << refused.body.toStdString();
    EXPECT_EQ(callFrom("127.0.0.3", "portal_reto", {{"p_tenant_id", Ids::tenantB}}).status, 200);
}

} // namespace
