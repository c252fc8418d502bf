// What the booking page's calls send and when they send nothing, against a scripted backend.
#include "customers/booking/portalbackend.h"
#include "customers/booking/portalrules.h"

#include "core/errors/failures.h"
#include "core/errors/translate.h"

#include "clientfixture.h"
#include "devicezone.h"
#include "failuretext.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::RecordedRequest;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

// A scripted backend that answers each portal function from a table and keeps what it was sent.
class PortalScript : public BackendTests::ClientFixture
{
public:
    // The handler looks `answers` up on each request, so a test can fill the table after
    // construction, as long as it does so before the call runs. It keeps `this`, so the object
    // must stay where it was built.
    PortalScript()
    {
        server.setHandler([this](const RecordedRequest &request) {
            // The last path segment is the function's name: a path ending in `/portal_reto` is
            // looked up as `portal_reto`, whatever comes before it.
            const QString function = QString::fromLatin1(request.path).section(u'/', -1);
            calls << function;
            // With exceptions off, an empty or malformed body becomes a discarded value instead of
            // throwing inside the handler.
            sent[function] = Json::parse(request.body.toStdString(), nullptr, false);
            const auto answer = answers.find(function);
            // A function missing from the table still succeeds, with an empty `inicio`; a test
            // that needs a refusal must script it.
            return answer != answers.end() ? answer->second
                                           : ScriptedReply::json(200, R"({"inicio":""})");
        });
    }

    // Returns a new object each time. In `runTask(script.portal().submitBooking(...))` the
    // temporary lives until the end of the full expression, so it outlasts the task run there.
    Customers::PortalBackend portal() { return Customers::PortalBackend(*backend, clock); }

    std::map<QString, ScriptedReply> answers;
    QStringList calls;
    // Only the last body per function is kept; a repeated call overwrites the one before.
    std::map<QString, Json> sent;
};

// Values that a tidy-up would change: spaces round the name, punctuation in the phone,
// milliseconds and an offset in the start, a null QString for the e-mail. The tests can then tell
// text passed through from text rewritten.
Customers::PortalBookingRequest request()
{
    return {u"tenant-a"_s,
            u"svc-1"_s,
            {{"inicio", "2026-03-03T10:00:00.000-06:00"},
             {"recurso_id", "res-1"},
             {"recurso_nombre", "Silla 1"}},
            u" Ana López "_s,
            u"(55) 1234-5678"_s,
            QString()};
}

} // namespace

// The start goes back as the text the backend wrote (its offset and milliseconds kept, never
// re-formatted), the fields untrimmed, the empty e-mail as "", and the solved challenge with them.
TEST(PortalBooking, SendsTheFreeTimeAsReceivedTheFieldsAsTypedAndTheSolvedChallenge)
{
    PortalScript script;
    // The challenge is really solved here: for this seed at difficulty 2 the smallest answer is
    // 153, whose digest opens with `00`, so a changed seed or difficulty needs a new `p_solucion`
    // below.
    script.answers[u"portal_reto"_s] = ScriptedReply::json(
        200, R"({"id":"reto-9","semilla":"3f2a9c0d5e8b41f7a6c2d9e0b3f1a4c7","dificultad":2})");
    script.answers[u"portal_reservar"_s] =
        ScriptedReply::json(200, R"({"id":"c1","inicio":"2026-03-03T16:00:00+00:00"})");

    const Json booked = runTask(script.portal().submitBooking(request()));

    EXPECT_EQ(booked["id"], "c1");
    EXPECT_EQ(script.calls, (QStringList{u"portal_reto"_s, u"portal_reservar"_s}));
    EXPECT_EQ(script.sent[u"portal_reto"_s], (Json{{"p_tenant_id", "tenant-a"}}));
    // Equality covers the complete body, so an additional key fails it too; that is how
    // `recurso_nombre`, present in the chosen time, is shown not to be sent.
    const Json expected = {{"p_tenant_id", "tenant-a"},
                           {"p_servicio_id", "svc-1"},
                           {"p_recurso_id", "res-1"},
                           {"p_inicio", "2026-03-03T10:00:00.000-06:00"},
                           {"p_nombre", " Ana López "},
                           {"p_telefono", "(55) 1234-5678"},
                           {"p_email", ""},
                           {"p_reto", "reto-9"},
                           {"p_solucion", 153}};
    EXPECT_EQ(script.sent[u"portal_reservar"_s], expected);
}

// Only a backend without the challenge function is served without it; any other failure of the
// challenge books nothing.
TEST(PortalBooking, BooksWithoutAChallengeOnlyWhenTheBackendHasNoChallengeFunction)
{
    struct Case
    {
        const char *name;
        ScriptedReply challenge;
        bool books;
        // Null leaves the wording unchecked, as for the 503, where only the absence of a booking
        // matters.
        const char *shown;
    } cases[] = {
        {"no such function",
         ScriptedReply::json(404, R"({"code":"PGRST202","message":"Could not find the function"})"),
         true, "(no failure)"},
        {"refused",
         ScriptedReply::json(
             400, R"({"code":"P0001","message":"Este negocio no tiene reservas en línea."})"),
         false, "Este negocio no tiene reservas en línea."},
        {"too many",
         ScriptedReply::json(
             429,
             R"({"code":"PT429","message":"Demasiadas consultas; intenta en unos minutos.","hint":"120"})"),
         false, "Demasiadas consultas; intenta en unos minutos."},
        {"too hard to solve",
         ScriptedReply::json(200, R"({"id":"r","semilla":"abc","dificultad":9})"), false,
         "No se pudo verificar la reserva. Intenta de nuevo."},
        {"difficulty far out of range",
         ScriptedReply::json(200, R"({"id":"r","semilla":"abc","dificultad":1e300})"), false,
         "No se pudo verificar la reserva. Intenta de nuevo."},
        {"difficulty not a whole number",
         ScriptedReply::json(200, R"({"id":"r","semilla":"abc","dificultad":2.5})"), false,
         "No se pudo verificar la reserva. Intenta de nuevo."},
        {"difficulty missing", ScriptedReply::json(200, R"({"id":"r","semilla":"abc"})"), false,
         "No se pudo verificar la reserva. Intenta de nuevo."},
        {"server failing", ScriptedReply::json(503, R"({"message":"down"})"), false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PortalScript script;
        script.answers[u"portal_reto"_s] = c.challenge;
        const QString shown =
            BookingTests::failureText([&] { runTask(script.portal().submitBooking(request())); });
        if (c.shown) {
            EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        }
        // Checked on the calls sent, not on the text: `portal_reservar` has no scripted answer
        // here and would succeed by default if it were reached.
        EXPECT_EQ(script.calls.contains(u"portal_reservar"_s), c.books);
        if (c.books) {
            // Both keys are left out altogether, not sent as null or empty.
            EXPECT_FALSE(script.sent[u"portal_reservar"_s].contains("p_reto"));
            EXPECT_FALSE(script.sent[u"portal_reservar"_s].contains("p_solucion"));
        }
    }
}

// All three refusals arrive as HTTP 409, so the status can't tell them apart; only code 23P01,
// PostgreSQL's exclusion violation, counts as taken. Even 23505, its unique violation, does not.
TEST(PortalBooking, ATakenTimeIsToldApartFromOtherRefusals)
{
    struct Case
    {
        const char *body;
        bool taken;
    } cases[] = {
        {R"({"code":"23P01","message":"conflicting key value violates exclusion constraint"})",
         true},
        {R"({"code":"P0001","message":"Ese horario ya no está disponible."})", false},
        {R"({"code":"23505","message":"duplicate"})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        PortalScript script;
        // Takes the path without a challenge, so the booking is sent at once and its refusal is
        // the failure caught below.
        script.answers[u"portal_reto"_s] = ScriptedReply::json(404, R"({"code":"PGRST202"})");
        script.answers[u"portal_reservar"_s] = ScriptedReply::json(409, c.body);
        bool taken = false;
        try {
            runTask(script.portal().submitBooking(request()));
        } catch (const std::exception &failure) {
            taken = Customers::slotTakenMeanwhile(failure);
        }
        EXPECT_EQ(taken, c.taken);
    }
}

// The day is the device's local one, whatever the hour: at 05:30 UTC it is still the evening
// before in Mexico City, and that day is what `p_fecha` names.
TEST(PortalBooking, AsksForTheFreeTimesOfTheLocalDay)
{
    // Set first and kept for the whole test: 05:30 UTC less six hours is 23:30 on 2 March.
    TestSupport::DeviceZone zone("America/Mexico_City");
    PortalScript script;
    script.clock.set(QDateTime(QDate(2026, 3, 3), QTime(5, 30), Qt::UTC));
    script.answers[u"portal_disponibilidad"_s] =
        ScriptedReply::json(200, R"([{"inicio":"2026-03-02T18:00:00-06:00","recurso_id":"r"}])");
    Customers::PortalBackend portal = script.portal();

    EXPECT_EQ(portal.today(), QDate(2026, 3, 2));
    const Json freeTimes = runTask(portal.loadSlots(u"tenant-a"_s, u"svc-1"_s, portal.today()));
    EXPECT_EQ(freeTimes.size(), 1u);
    EXPECT_EQ(
        script.sent[u"portal_disponibilidad"_s],
        (Json{{"p_tenant_id", "tenant-a"}, {"p_servicio_id", "svc-1"}, {"p_fecha", "2026-03-02"}}));
}

// What the page writes: a start that carries any offset is shown in the device's local time.
TEST(PortalTexts, WriteServicesTimesAndTheBookingInLocalTime)
{
    TestSupport::DeviceZone zone("America/Mexico_City");
    const Json service = {
        {"id", "s"}, {"nombre", "Corte"}, {"duracion_minutos", 45}, {"precio", 1250.5}};
    EXPECT_EQ(Customers::portalServiceText(service), u"Corte · 45 min · $1,250.50"_s);
    // One instant written three ways: 16:00 at UTC, 10:00 at -06:00 and 11:00 at -05:00 must all
    // read 10:00. Printing the hour found in the text would fail for the first and third.
    for (const char *start : {"2026-03-03T16:00:00+00:00", "2026-03-03T10:00:00.000-06:00",
                              "2026-03-03T11:00:00-05:00"}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(Customers::portalSlotText({{"inicio", start}, {"recurso_nombre", "Silla 1"}}),
                  u"10:00 · Silla 1"_s);
        EXPECT_EQ(
            Customers::portalConfirmationText(u"Corte"_s, {{"inicio", start}}),
            u"¡Listo! Tu cita de Corte quedó apartada para el martes 3 de marzo a las 10:00."_s);
    }
    EXPECT_EQ(Customers::portalDayText(QDate(2026, 3, 3)), u"martes 3 mar"_s);
}

// Stepping back needs the chosen day to be strictly after today: 3 March may go back to 2 March, 2
// March may not go to 1 March, and a day already past is refused too.
TEST(PortalTexts, NoDayBeforeTodayCanBeChosen)
{
    const QDate today(2026, 3, 2);
    EXPECT_FALSE(Customers::portalCanStepBack(today, today));
    EXPECT_TRUE(Customers::portalCanStepBack(today.addDays(1), today));
    EXPECT_FALSE(Customers::portalCanStepBack(today.addDays(-1), today));
}
