#include "standinfixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <QWebSocket>

using namespace StandInTests;
using namespace std::chrono_literals;

namespace {

// The ids are fixed so that the seeding recognises its own rows when it runs again and skips them.
// The first character tells the business, a or b.
constexpr char ChairA[] =
    "a0000000-0000-4000-8000-000000000401"; // "Silla 1", every day 09:00-18:00
constexpr char CabinA[] = "a0000000-0000-4000-8000-000000000402";   // "Cabina", Mondays 10:00-12:00
constexpr char RetiredA[] = "a0000000-0000-4000-8000-000000000403"; // inactive, every day
constexpr char CutA[] = "a0000000-0000-4000-8000-000000000411";     // 30 min, $120
constexpr char MassageA[] = "a0000000-0000-4000-8000-000000000412"; // 45 min, $350.50
constexpr char ClosedA[] = "a0000000-0000-4000-8000-000000000413";  // inactive service
constexpr char CustomerA[] = "a0000000-0000-4000-8000-000000000421"; // has a two-cut package
constexpr char PackageA[] = "a0000000-0000-4000-8000-000000000431";
constexpr char ChairB[] = "b0000000-0000-4000-8000-000000000401";
constexpr char CutB[] = "b0000000-0000-4000-8000-000000000411";

// Sale ids are made on the client's side, which lets a test send the same sale twice. The braces
// are left off to give the plain UUID form.
std::string newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Business A with two chairs' worth of hours, services and a customer with a package; business B
// with a chair of its own. 2030-06-03 is a Monday.
class AgendaStandIn : public StandInTest
{
protected:
    // Can run before every test on the same database. Rows with fixed ids are inserted only if
    // absent; opening hours, which get no fixed id, are deleted and written again; and the time
    // zone is set back because one test changes it.
    void SetUp() override
    {
        StandInTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so without this
        // check the seeding would run on a fixture that isn't ready.
        if (HasFatalFailure())
            return;
        // These must be std::string: two string literals or char pointers can't be joined with +,
        // so each chain below needs a string near its start.
        const std::string a = Ids::tenantA, b = Ids::tenantB;
        // All statements go in one call, parents before the rows that refer to them. The series 0
        // to 6 gives each of the three chairs seven rows, one per weekday. The cabin gets a single
        // row for day 1, Monday, so day 0 is Sunday.
        db().exec("INSERT INTO public.recursos (id, tenant_id, sucursal_id, nombre, activo) VALUES "
                  "('" +
                  std::string(ChairA) + "', '" + a + "', '" + Ids::branchA +
                  "', 'Silla 1', true), "
                  "('" +
                  CabinA + "', '" + a + "', '" + Ids::branchA +
                  "', 'Cabina', true), "
                  "('" +
                  RetiredA + "', '" + a + "', '" + Ids::branchA +
                  "', 'Vieja', false), "
                  "('" +
                  ChairB + "', '" + b + "', '" + Ids::branchB +
                  "', 'Silla B', true) ON CONFLICT (id) DO NOTHING;"
                  "INSERT INTO public.servicios (id, tenant_id, nombre, duracion_minutos, precio, "
                  "activo) VALUES "
                  "('" +
                  CutA + "', '" + a +
                  "', 'Corte', 30, 120, true), "
                  "('" +
                  MassageA + "', '" + a +
                  "', 'Masaje', 45, 350.50, true), "
                  "('" +
                  ClosedA + "', '" + a +
                  "', 'Ya no', 30, 10, false), "
                  "('" +
                  CutB + "', '" + b +
                  "', 'Corte B', 30, 90, true) ON CONFLICT (id) DO NOTHING;"
                  "INSERT INTO public.clientes (id, tenant_id, nombre) VALUES ('" +
                  CustomerA + "', '" + a +
                  "', 'Lupita') ON CONFLICT (id) DO NOTHING;"
                  "INSERT INTO public.membresias (id, tenant_id, nombre, tipo, duracion_dias, "
                  "sesiones_incluidas, "
                  "precio, servicios_cubiertos) VALUES ('" +
                  PackageA + "', '" + a +
                  "', 'Dos cortes', 'sesiones', "
                  "60, 2, 200, ARRAY['" +
                  CutA +
                  "'::uuid]) ON CONFLICT (id) DO NOTHING;"
                  "DELETE FROM public.disponibilidad_recurso WHERE recurso_id IN ('" +
                  ChairA + "', '" + CabinA + "', '" + RetiredA + "', '" + ChairB +
                  "');"
                  "INSERT INTO public.disponibilidad_recurso (tenant_id, recurso_id, dia_semana, "
                  "hora_inicio, hora_fin) "
                  "SELECT v.t::uuid, v.r::uuid, d, '09:00', '18:00' FROM (VALUES ('" +
                  a + "', '" + ChairA + "'), ('" + a + "', '" + RetiredA + "'), ('" + b + "', '" +
                  ChairB +
                  "')) v (t, r), generate_series(0, 6) d;"
                  "INSERT INTO public.disponibilidad_recurso (tenant_id, recurso_id, dia_semana, "
                  "hora_inicio, hora_fin) VALUES ('" +
                  a + "', '" + CabinA +
                  "', 1, '10:00', '12:00');"
                  "UPDATE public.tenants SET zona_horaria = 'America/Mexico_City' WHERE id = '" +
                  a + "';");
    }

    // The cashier and admin belong to business A and adminB to business B. The tests choose among
    // them to show what each role or business can reach.
    static QString cashier() { return tokenFor("caja.a@prueba.test"); }
    static QString admin() { return tokenFor("admin.a@prueba.test"); }
    static QString adminB() { return tokenFor("admin.b@prueba.test"); }

    // The date is a plain calendar day with no zone; the answer depends on the zone stored for the
    // business.
    static Reply freeSlots(const char *service, const char *date, const QString &token)
    {
        return http().post(u"/rest/v1/rpc/disponibilidad"_qs,
                           {{"p_servicio_id", service}, {"p_fecha", date}}, token);
    }

    // Books through the table as the book does; returns the reply.
    static Reply book(const QString &token, const char *tenant, const char *branch,
                      const char *resource, const char *service, const std::string &start,
                      const std::string &end, const char *customer = nullptr)
    {
        // The customer and notes are sent as explicit nulls when there are none, so the row has
        // the same keys in each booking.
        Json row = {{"tenant_id", tenant},    {"sucursal_id", branch}, {"recurso_id", resource},
                    {"servicio_id", service}, {"fecha_inicio", start}, {"fecha_fin", end},
                    {"cliente_id", nullptr},  {"notas", nullptr}};
        if (customer)
            row["cliente_id"] = customer;
        // The Prefer header asks for the created row back, and the Accept header asks for it as
        // one object instead of an array. That is why callers can read json()["id"] directly.
        return http().post(
            u"/rest/v1/citas?select=id"_qs, row, token,
            {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    }

    // Calls the sale function with a payment of 1000 in cash, more than any total in these tests.
    // The id comes from the caller, and using it again means delivering the same sale again.
    // Unlike in a booking, the customer key is left out when there is none.
    static Reply sell(const QString &token, const std::string &id, const Json &lines,
                      const char *customer = nullptr)
    {
        Json sale = {{"id", id},
                     {"sucursal_id", Ids::branchA},
                     {"origen", "online"},
                     {"lineas", lines},
                     {"pagos", {{{"metodo", "efectivo"}, {"monto", 1000}}}}};
        if (customer)
            sale["cliente_id"] = customer;
        return http().post(u"/rest/v1/rpc/registrar_venta"_qs, {{"p_venta", sale}}, token);
    }

    // The value comes back as text, so counts are compared with strings such as "1".
    static std::string one(const std::string &sql) { return db().scalar(sql); }
};

// Takes the start times from a free-slots answer, for one resource or for all when none is given.
// The order of the answer is kept, so front and back are the earliest and latest start of a chair.
std::vector<std::string> starts(const Json &answer, const char *resource = nullptr)
{
    std::vector<std::string> out;
    for (const Json &s : answer)
        if (!resource || s["recurso_id"] == resource)
            out.push_back(s["inicio"].get<std::string>());
    return out;
}

} // namespace

TEST_F(AgendaStandIn, FreeSlotsFollowHoursDurationAndActiveAppointments)
{
    // A cancelled appointment frees its slot; an active one takes it (and, for 45 minutes, the one
    // before).
    db().exec("DELETE FROM public.citas WHERE recurso_id = '" + std::string(ChairA) +
              "';"
              "INSERT INTO public.citas (tenant_id, sucursal_id, recurso_id, servicio_id, "
              "fecha_inicio, fecha_fin, estado) VALUES "
              "('" +
              std::string(Ids::tenantA) + "', '" + Ids::branchA + "', '" + ChairA + "', '" + CutA +
              "', '2030-06-03 10:00-06', '2030-06-03 10:30-06', 'pendiente'), "
              "('" +
              std::string(Ids::tenantA) + "', '" + Ids::branchA + "', '" + ChairA + "', '" + CutA +
              "', '2030-06-03 11:00-06', '2030-06-03 11:30-06', 'cancelada');");
    // The cut lasts 30 minutes and starts are offered every half hour, so 09:00 to 18:00 gives 18
    // starts before bookings are taken out.
    const Reply cut = freeSlots(CutA, "2030-06-03", cashier());
    ASSERT_EQ(cut.status, 200) << cut.body.toStdString();
    const Json list = cut.json();
    // Silla 1: 09:00 … 17:30 less 10:00; Cabina: 10:00 … 11:30; the inactive chair never.
    const auto chair = starts(list, ChairA);
    // 18 starts less the pending 10:00 one leave 17. The cancelled 11:00 appointment takes none
    // away.
    EXPECT_EQ(chair.size(), 17u);
    // Mexico City is six hours behind UTC, so opening at 09:00 reads 15:00, and the last start,
    // 17:30, reads 23:30.
    EXPECT_EQ(chair.front(), "2030-06-03T15:00:00+00:00");
    EXPECT_EQ(chair.back(), "2030-06-03T23:30:00+00:00");
    // The booked 10:00 is 16:00 UTC and must be missing; the cancelled 11:00 is 17:00 UTC and must
    // be offered once.
    EXPECT_EQ(std::count(chair.begin(), chair.end(), "2030-06-03T16:00:00+00:00"), 0);
    EXPECT_EQ(std::count(chair.begin(), chair.end(), "2030-06-03T17:00:00+00:00"), 1);
    // 10:00, 10:30, 11:00 and 11:30: a 30-minute cut begun at 11:30 still ends by the cabin's
    // closing time at 12:00.
    EXPECT_EQ(starts(list, CabinA).size(), 4u);
    EXPECT_TRUE(starts(list, RetiredA).empty());
    // Ordered by start, then by resource name: at 10:30 the cabin comes before the chair.
    std::vector<std::pair<std::string, std::string>> order;
    // Pairs compare by start and then by name. The starts share one format and one offset, so
    // their text order is also their order in time.
    for (const Json &s : list)
        order.emplace_back(s["inicio"].get<std::string>(), s["recurso_nombre"].get<std::string>());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // The first slot is the chair's at 09:00, as the cabin opens an hour later. It ends 30 minutes
    // after 15:00 UTC.
    EXPECT_EQ(list[0]["fin"], "2030-06-03T15:30:00+00:00");

    struct Case
    {
        const char *service, *date;
        size_t chairSlots, cabinSlots;
        const char *lastChairStart;
    } cases[] = {
        {MassageA, "2030-06-03", 15, 3,
         "2030-06-03T23:00:00+00:00"}, // 45 min: 09:00 … 17:00, less 09:30 and 10:00
        {CutA, "2030-06-04", 18, 0, "2030-06-03T23:30:00+00:00"}, // Tuesday: the cabin is closed
        {ClosedA, "2030-06-03", 0, 0, nullptr},                   // inactive service
    };
    // The 45-minute massage also starts on the half hour: 09:00 to 17:00 gives 17 starts, and
    // 09:30 and 10:00 would overlap the 10:00 booking, leaving 15. In the cabin 11:30 would end at
    // 12:15, past closing, so 3 remain. An inactive service gets an empty list with status 200,
    // not an error.
    for (const Case &c : cases) {
        const Reply r = freeSlots(c.service, c.date, cashier());
        ASSERT_EQ(r.status, 200) << c.service << r.body.toStdString();
        const auto ch = starts(r.json(), ChairA);
        EXPECT_EQ(ch.size(), c.chairSlots) << c.service << " " << c.date;
        EXPECT_EQ(starts(r.json(), CabinA).size(), c.cabinSlots) << c.service << " " << c.date;
        if (c.lastChairStart && std::string(c.date) == "2030-06-03") {
            EXPECT_EQ(ch.back(), c.lastChairStart);
        }
    }
    // Another business's member is refused; today offers no slot that has begun.
    EXPECT_EQ(freeSlots(CutA, "2030-06-03", adminB()).status, 403);
    // Today is taken in the business's zone. From 18:00 local time the UTC date is already
    // tomorrow's, and the test would ask for the wrong day.
    const std::string today = one("SELECT (now() AT TIME ZONE 'America/Mexico_City')::date::text");
    const Reply now = freeSlots(CutA, today.c_str(), cashier());
    ASSERT_EQ(now.status, 200);
    // The database counts the slots that have begun, by its own clock. The reply is pasted into a
    // quoted SQL literal, so seeded names must hold no single quote. After closing time the list
    // is empty and the count is still 0.
    const std::string late =
        one("SELECT count(*) FROM jsonb_array_elements('" + now.body.toStdString() +
            "'::jsonb) s WHERE (s->>'inicio')::timestamptz < now()");
    EXPECT_EQ(late, "0");
}

TEST_F(AgendaStandIn, FreeSlotsAreLocalHoursOfTheBusinessZoneAcrossDaylightSaving)
{
    // Tijuana changes its clocks during the year, which Mexico City's zone no longer does. The
    // next SetUp puts the zone back.
    db().exec("UPDATE public.tenants SET zona_horaria = 'America/Tijuana' WHERE id = '" +
              std::string(Ids::tenantA) + "'");
    // 09:00 in Tijuana is 17:00 UTC in winter and 16:00 UTC in summer; the change days keep their
    // hours.
    const std::pair<const char *, const char *> cases[] = {
        {"2030-03-09", "2030-03-09T17:00:00+00:00"},
        {"2030-03-10", "2030-03-10T16:00:00+00:00"},
        {"2030-11-02", "2030-11-02T16:00:00+00:00"},
        {"2030-11-03", "2030-11-03T17:00:00+00:00"},
    };
    // The four dates are the day before and the day of each change in 2030. The clocks move at
    // 02:00, before opening, so the change day itself already has the new offset at 09:00.
    for (const auto &[date, first] : cases) {
        const Reply r = freeSlots(CutA, date, admin());
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        const auto ch = starts(r.json(), ChairA);
        // Nine opening hours give 18 half-hour starts on each date, so no slot is lost or doubled
        // by the change. The check also guards front() against an empty list.
        ASSERT_EQ(ch.size(), 18u) << date;
        EXPECT_EQ(ch.front(), first) << date;
    }
}

// Sends the same booking from twenty clients at once. One must be stored and the other nineteen
// refused because the slot is taken.
TEST_F(AgendaStandIn, TwentyClientsBookingOneSlotLeaveOneAppointment)
{
    const std::string start = "2030-06-05T16:00:00+00:00", end = "2030-06-05T16:30:00+00:00";
    // The body is built by hand because the book() helper waits for its reply, which would send
    // the bookings one after another.
    const QByteArray body = QByteArray::fromStdString(Json({{"tenant_id", Ids::tenantA},
                                                            {"sucursal_id", Ids::branchA},
                                                            {"recurso_id", ChairA},
                                                            {"servicio_id", CutA},
                                                            {"fecha_inicio", start},
                                                            {"fecha_fin", end}})
                                                          .dump());
    const QString token = cashier();
    // Each request gets its own manager, since a single QNetworkAccessManager opens only a few
    // connections to one host at a time and would queue the rest. The managers own their replies,
    // so they are kept until the test ends.
    std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
    std::vector<QNetworkReply *> replies;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkRequest req(QUrl(gateway().baseUrl() + u"/rest/v1/citas?select=id"_qs));
        req.setRawHeader("apikey", http().key().toUtf8());
        req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        req.setRawHeader("Prefer", "return=representation");
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        replies.push_back(clients.back()->post(req, body));
    }
    // The posts proceed while this wait runs the event loop. No reply is read before all twenty
    // have finished.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(replies.begin(), replies.end(),
                               [](auto *r) { return r->isFinished(); });
        },
        30s));
    int booked = 0, taken = 0;
    for (QNetworkReply *r : replies) {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Parsing is told not to throw, so a body that isn't JSON becomes a discarded value and
        // counts as neither outcome.
        const Json j = Json::parse(r->readAll().toStdString(), nullptr, false);
        // The status is tested first, and is_object() guards value(), which throws on anything but
        // an object. 23P01 is PostgreSQL's code for an exclusion constraint violation.
        if (status == 201)
            ++booked;
        else if (j.is_object() && j.value("code", "") == "23P01")
            ++taken;
        r->deleteLater();
    }
    EXPECT_EQ(booked, 1);
    // 1 and 19 account for all twenty requests, so a refusal for another reason or a lost reply
    // fails here.
    EXPECT_EQ(taken, 19);
    // The table itself is asked as well, since the replies only tell what the clients were told.
    EXPECT_EQ(one("SELECT count(*) FROM public.citas WHERE recurso_id = '" + std::string(ChairA) +
                  "' AND fecha_inicio = '" + start + "'"),
              "1");
    // A move into the taken slot is refused the same way.
    const Reply other = book(cashier(), Ids::tenantA, Ids::branchA, ChairA, CutA,
                             "2030-06-05T17:00:00Z", "2030-06-05T17:30:00Z");
    ASSERT_EQ(other.status, 201) << other.body.toStdString();
    // The new time, 16:15 to 16:45, starts at a different minute from the booked 16:00 to 16:30
    // but overlaps it. The rule is therefore about overlapping ranges, not equal starts, and it
    // holds for updates too.
    const Reply move = http().send(
        "PATCH",
        u"/rest/v1/citas?id=eq."_qs + QString::fromStdString(other.json()["id"].get<std::string>()),
        QByteArray::fromStdString(Json({{"recurso_id", ChairA},
                                        {"fecha_inicio", "2030-06-05T16:15:00Z"},
                                        {"fecha_fin", "2030-06-05T16:45:00Z"}})
                                      .dump()),
        cashier());
    EXPECT_EQ(move.json().value("code", ""), "23P01") << move.body.toStdString();
}

TEST_F(AgendaStandIn, AnotherBusinessesAppointmentsReachNeitherTheBookNorItsChannel)
{
    // Declared before the socket, so it is destroyed after it: the socket's message handler writes
    // here.
    std::vector<QString> inbox;
    QWebSocket ws;
    // Connected before the socket is opened, so no message can arrive unseen.
    QObject::connect(&ws, &QWebSocket::textMessageReceived, &ws,
                     [&](const QString &m) { inbox.push_back(m); });
    // Replacing http by ws in the base address turns https into wss as well. Version 2.0.0 of the
    // protocol sends each frame as a JSON array of five parts.
    ws.open(QUrl(gateway().baseUrl().replace(u"http"_qs, u"ws"_qs) +
                 u"/realtime/v1/websocket?apikey="_qs + http().key() + u"&vsn=2.0.0"_qs));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return ws.state() == QAbstractSocket::ConnectedState; }, 5s));
    // A's book listens to its own tenant; a second channel asks for B's rows by filter.
    auto join = [&](const std::string &ref, const std::string &filter) {
        const Json bindings = Json::array(
            {{{"event", "*"}, {"schema", "public"}, {"table", "citas"}, {"filter", filter}}});
        // The parts are join reference, message reference, topic, event and payload. The same ref
        // serves for both references and ends the topic, so the two joins stay distinct on one
        // socket.
        ws.sendTextMessage(
            QString::fromStdString(Json::array({ref,
                                                ref,
                                                "realtime:citas:" + ref,
                                                "phx_join",
                                                {{"config", {{"postgres_changes", bindings}}},
                                                 {"access_token", admin().toStdString()}}})
                                       .dump()));
        // Waits for the answer to this very join, found by its reference. The status inside isn't
        // read; what each channel really delivers is checked below.
        return TestSupport::waitUntil(
            [&] {
                return std::any_of(inbox.begin(), inbox.end(), [&](const QString &m) {
                    const Json f = Json::parse(m.toStdString(), nullptr, false);
                    // The size is checked before any part is read by index, as the inbox also
                    // holds other messages.
                    return f.is_array() && f.size() == 5 && f[1] == ref && f[3] == "phx_reply";
                });
            },
            5s);
    };
    ASSERT_TRUE(join("1", std::string("tenant_id=eq.") + Ids::tenantA));
    ASSERT_TRUE(join("2", std::string("tenant_id=eq.") + Ids::tenantB));

    // B's appointment is stored before A's. When A's own change then arrives, the channel is known
    // to work and B's change has had its chance to arrive too.
    const Reply theirs = book(adminB(), Ids::tenantB, Ids::branchB, ChairB, CutB,
                              "2030-06-06T16:00:00Z", "2030-06-06T16:30:00Z");
    ASSERT_EQ(theirs.status, 201) << theirs.body.toStdString();
    const std::string theirId = theirs.json()["id"];
    const Reply mine = book(cashier(), Ids::tenantA, Ids::branchA, ChairA, CutA,
                            "2030-06-06T16:00:00Z", "2030-06-06T16:30:00Z");
    ASSERT_EQ(mine.status, 201) << mine.body.toStdString();
    const std::string myId = mine.json()["id"];
    // Ids are unique, so finding one anywhere in a message's text is enough, whatever the shape of
    // the payload.
    auto seen = [&](const std::string &id) {
        return std::count_if(inbox.begin(), inbox.end(), [&](const QString &m) {
            return m.contains(QString::fromStdString(id));
        });
    };
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seen(myId) > 0; }, 5s));
    // A little more time for a late message, because the absence of B's row can't be waited for
    // directly.
    TestSupport::spin(200ms);
    EXPECT_EQ(seen(theirId), 0);

    // The day's read of A (with and without the branch filter) holds A's appointment only.
    for (
        const QString &query :
        {u"/rest/v1/citas?select=id&fecha_inicio=gte.2030-06-06T06:00:00Z&fecha_inicio=lt.2030-06-07T06:00:00Z"_qs,
         u"/rest/v1/citas?select=id&sucursal_id=eq."_qs + QString::fromLatin1(Ids::branchB)}) {
        // The first query spans 06:00 to 06:00 UTC, one local day in Mexico City. The second names
        // B's branch outright. Both succeed with status 200: rows of another business are left
        // out, not answered with an error.
        const Reply day = http().get(query, admin());
        ASSERT_EQ(day.status, 200);
        EXPECT_EQ(day.body.indexOf(QByteArray::fromStdString(theirId)), -1) << query.toStdString();
    }
    // Nor can A book into B's chair.
    EXPECT_NE(book(admin(), Ids::tenantA, Ids::branchA, ChairB, CutA, "2030-06-06T18:00:00Z",
                   "2030-06-06T18:30:00Z")
                  .status,
              201);
    ws.close();
    // The close finishes in the event loop, so the test waits for it while the inbox and the
    // handler still exist.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return ws.state() == QAbstractSocket::UnconnectedState; }, 5s));
}

TEST_F(AgendaStandIn, ChargingAnAppointmentTakesItsDepositAndOneMembershipSession)
{
    // Deposit then charge: the appointment is done and costs the price less the deposit.
    const Reply booked = book(cashier(), Ids::tenantA, Ids::branchA, ChairA, MassageA,
                              "2030-06-07T16:00:00Z", "2030-06-07T16:45:00Z", CustomerA);
    ASSERT_EQ(booked.status, 201) << booked.body.toStdString();
    const std::string cita = booked.json()["id"];
    // A line with cita_anticipo_id is a deposit towards the appointment; a line with cita_id, as
    // in the next sale, charges the appointment itself. The price has three decimals on purpose,
    // to bring out the rounding to cents.
    const Reply deposit = sell(cashier(), newId(),
                               {{{"concepto", "Cita apartada · Masaje"},
                                 {"cantidad", 1},
                                 {"precio_unitario", 100.255},
                                 {"cita_anticipo_id", cita}}});
    ASSERT_EQ(deposit.status, 200) << deposit.body.toStdString();
    const Reply charged = sell(cashier(), newId(),
                               {{{"cita_id", cita}, {"cantidad", 1}, {"precio_unitario", 350.5}}});
    ASSERT_EQ(charged.status, 200) << charged.body.toStdString();
    // The deposit of 100.255 counts as 100.26, and 350.50 - 100.26 = 250.24. Subtracting the
    // unrounded deposit first would give 250.245.
    EXPECT_DOUBLE_EQ(charged.json()["total"].get<double>(), 250.24);
    EXPECT_EQ(one("SELECT estado FROM public.citas WHERE id = '" + cita + "'"), "completada");

    // A package covers the next one: delivered twice it takes one session; cancelled, it gives it
    // back.
    const std::string cm =
        one("INSERT INTO public.cliente_membresias (tenant_id, cliente_id, membresia_id, "
            "fecha_inicio, fecha_fin, sesiones_restantes) VALUES ('" +
            std::string(Ids::tenantA) + "', '" + CustomerA + "', '" + PackageA +
            "', current_date, current_date + 60, 2) RETURNING id");
    const Reply second = book(cashier(), Ids::tenantA, Ids::branchA, ChairA, CutA,
                              "2030-06-07T18:00:00Z", "2030-06-07T18:30:00Z", CustomerA);
    ASSERT_EQ(second.status, 201);
    const std::string cita2 = second.json()["id"];
    // The id is made outside the loop, so both deliveries carry the same sale.
    const std::string sale = newId();
    // The line still states the full price of 120. Naming the customer's membership is what brings
    // the total down to 0.
    const Json lines = {{{"cita_id", cita2},
                         {"cantidad", 1},
                         {"precio_unitario", 120},
                         {"cliente_membresia_id", cm}}};
    for (int delivery = 0; delivery < 2; ++delivery) {
        const Reply r = sell(cashier(), sale, lines, CustomerA);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_DOUBLE_EQ(r.json()["total"].get<double>(), 0.0);
        // The first delivery is answered as new and the second as a duplicate, yet both succeed
        // with the same total, so a client that missed the first answer can send the sale again.
        EXPECT_EQ(r.json()["duplicada"].get<bool>(), delivery == 1);
    }
    // The package started with 2 sessions. After two deliveries 1 is left, so the repeat took
    // none.
    EXPECT_EQ(
        one("SELECT sesiones_restantes FROM public.cliente_membresias WHERE id = '" + cm + "'"),
        "1");
    EXPECT_EQ(one("SELECT estado FROM public.citas WHERE id = '" + cita2 + "'"), "completada");
    // The cancellation is made with the admin's token; the sales were made with the cashier's.
    const Reply cancel = http().post(u"/rest/v1/rpc/cancelar_venta"_qs,
                                     {{"p_venta_id", sale}, {"p_motivo", "Se equivocó"}}, admin());
    ASSERT_LT(cancel.status, 300) << cancel.body.toStdString();
    // Cancelling undoes both effects of the sale: the session count goes from 1 back to 2, and the
    // appointment goes from completed back to pending so it can be charged again.
    EXPECT_EQ(
        one("SELECT sesiones_restantes FROM public.cliente_membresias WHERE id = '" + cm + "'"),
        "2");
    EXPECT_EQ(one("SELECT estado FROM public.citas WHERE id = '" + cita2 + "'"), "pendiente");

    // The book's read of paid deposits: completed sales only.
    const Reply paid = http().get(
        u"/rest/v1/venta_detalle?select=importe,ventas!inner(estado)&cita_anticipo_id=eq."_qs +
            QString::fromStdString(cita) + u"&ventas.estado=neq.cancelada"_qs,
        cashier());
    ASSERT_EQ(paid.status, 200) << paid.body.toStdString();
    // The charge's line refers to the appointment through cita_id, so the filter on
    // cita_anticipo_id finds the deposit line alone. The inner join drops lines whose sale fails
    // the status filter.
    ASSERT_EQ(paid.json().size(), 1u);
    // The amount was stored rounded to cents, the same 100.26 that was taken off the charge above.
    EXPECT_DOUBLE_EQ(paid.json()[0]["importe"].get<double>(), 100.26);
}
