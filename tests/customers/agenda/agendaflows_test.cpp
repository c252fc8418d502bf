/*
 * Follows the appointment book's flows of several steps against a scripted backend: saving weekly
 * hours, finding a membership that covers a service, summing paid deposits and charging a new one.
 * Replies are served in the order they were queued, so the queue spells out the requests a flow
 * should make, and the recorded requests are then checked by position. Hooks stand in for the
 * screens and record each question and notice, which lets a test prove that something was not
 * asked.
 */
#include "customers/agenda/agendabackend.h"
#include "customers/agenda/bookingrules.h"
#include "customers/agenda/coveringmembership.h"
#include "customers/agenda/depositcharge.h"
#include "sale/cart/cart.h"

#include "clientfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::Json;
using TestSupport::ScriptedReply;

namespace {

// Queued at a chosen place, this makes that one request fail while its neighbours go through.
ScriptedReply refused()
{
    return ScriptedReply::json(
        400, R"({"code":"P0001","message":"No se pudo.","details":null,"hint":null})");
}

ScriptedReply noContent()
{
    ScriptedReply reply;
    reply.status = 204;
    return reply;
}

// Parsing with exceptions off turns a malformed body into a discarded value, so the test fails at
// its comparison instead of breaking off with a throw.
Json body(const TestSupport::RecordedRequest &request)
{
    return Json::parse(request.body.toStdString(), nullptr, false);
}

// The stored row has its id, as a read returns it; the rows written back must leave it out.
const Json kStored = Json::array({{{"id", "x1"},
                                   {"tenant_id", "t1"},
                                   {"recurso_id", "r1"},
                                   {"dia_semana", 1},
                                   {"hora_inicio", "09:00:00"},
                                   {"hora_fin", "18:00:00"}}});

} // namespace

TEST(ResourceScheduleSave, PutsTheStoredHoursBackWhenTheInsertFailsAfterTheDelete)
{
    BackendTests::ClientFixture f;
    f.server.enqueue(noContent());                    // delete
    f.server.enqueue(refused());                      // insert of the new hours
    f.server.enqueue(ScriptedReply::json(201, "[]")); // the stored hours back
    Customers::AgendaBackend agenda(*f.backend);
    Customers::WeeklySchedule schedule;
    schedule.days = {2, 3};
    // Delete and insert are separate requests, so a refused insert would leave the resource
    // without any hours. The third request puts kStored back, and the error is still thrown so
    // that the caller knows the new hours were not saved.
    EXPECT_THROW(
        TestSupport::runTask(agenda.saveResourceSchedule(u"t1"_s, u"r1"_s, schedule, kStored)),
        std::exception);
    const auto &requests = f.server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "DELETE");
    EXPECT_EQ(requests[0].queryValue(u"recurso_id"_s), u"eq.r1"_s);
    // One row for each chosen day, 2 and 3, sent in a single insert.
    EXPECT_EQ(body(requests[1]).size(), 2u);
    EXPECT_EQ(body(requests[2]), (Json::array({{{"tenant_id", "t1"},
                                                {"recurso_id", "r1"},
                                                {"dia_semana", 1},
                                                {"hora_inicio", "09:00:00"},
                                                {"hora_fin", "18:00:00"}}})));
}

TEST(ResourceScheduleSave, WithNoDayChosenOnlyDeletesAndAFailedDeleteWritesNothing)
{
    BackendTests::ClientFixture f;
    f.server.enqueue(noContent());
    Customers::AgendaBackend agenda(*f.backend);
    // An empty schedule has no rows to insert, so the save is complete after the delete and needs
    // just one reply.
    TestSupport::runTask(agenda.saveResourceSchedule(u"t1"_s, u"r1"_s, {}, kStored));
    ASSERT_EQ(f.server.requests().size(), 1u);
    EXPECT_EQ(f.server.requests()[0].method, "DELETE");

    f.server.enqueue(refused());
    Customers::WeeklySchedule schedule;
    schedule.days = {1};
    EXPECT_THROW(
        TestSupport::runTask(agenda.saveResourceSchedule(u"t1"_s, u"r1"_s, schedule, kStored)),
        std::exception);
    // The refused delete left the stored hours in place, so there is nothing to insert or put
    // back: the count goes from 1 to 2 by the delete alone.
    EXPECT_EQ(f.server.requests().size(), 2u);
}

TEST(CoveringMembership, OffersOnlyCoveringRowsAndTellsAFailedRead)
{
    BackendTests::ClientFixture f;
    // Only m2 covers a cut: its null sessions mean no limit and its empty list means every
    // service. m1 has no sessions left, and m3 has four but covers just "beard".
    const Json rows = Json::array(
        {{{"id", "m1"}, {"sesiones_restantes", 0}, {"membresias", {{"nombre", "Usada"}}}},
         {{"id", "m2"},
          {"sesiones_restantes", nullptr},
          {"membresias", {{"nombre", "Mes"}, {"servicios_cubiertos", Json::array()}}}},
         {{"id", "m3"},
          {"sesiones_restantes", 4},
          {"membresias", {{"nombre", "Otro"}, {"servicios_cubiertos", {"beard"}}}}}});
    f.server.enqueue(ScriptedReply::json(200, QByteArray::fromStdString(rows.dump())));
    f.server.enqueue(ScriptedReply::json(200, "[]"));
    f.server.enqueue(refused());

    std::vector<Json> offered;
    std::vector<QString> notices;
    bool shown = true;
    Customers::CoverageHooks hooks;
    hooks.screenShown = [&] { return shown; };
    // A coroutine lambda reaches its captures through the lambda object, so `hooks` must outlive
    // the task. Here runTask() finishes each task while `hooks` is still in scope.
    hooks.choose = [&](Json offer) -> QCoro::Task<std::optional<Json>> {
        offered.push_back(offer);
        co_return offer.front();
    };
    hooks.notice = [&](QString text) { notices.push_back(text); };
    Customers::AgendaBackend agenda(*f.backend);
    const QDate today(2030, 6, 3);

    const auto chosen = TestSupport::runTask(
        Customers::findCoveringMembership(agenda, hooks, u"k1"_s, u"cut"_s, 1, today));
    ASSERT_TRUE(chosen);
    EXPECT_EQ((*chosen)["id"], "m2");
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].size(), 1u);
    const auto &read = f.server.requests()[0];
    EXPECT_EQ(read.queryValue(u"cliente_id"_s), u"eq.k1"_s);
    EXPECT_EQ(read.queryValue(u"estado"_s), u"eq.activa"_s);
    // The null branch keeps memberships that have no end date, and gte keeps one that ends today,
    // so the last day still counts.
    EXPECT_EQ(read.queryValue(u"or"_s), u"(fecha_fin.is.null,fecha_fin.gte.\"2030-06-03\")"_s);

    // Nothing covers: no question. A failed read: the notice, no question.
    EXPECT_FALSE(TestSupport::runTask(
        Customers::findCoveringMembership(agenda, hooks, u"k1"_s, u"cut"_s, 1, today)));
    EXPECT_FALSE(TestSupport::runTask(
        Customers::findCoveringMembership(agenda, hooks, u"k1"_s, u"cut"_s, 1, today)));
    EXPECT_EQ(offered.size(), 1u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].startsWith(u"No se pudieron consultar las membresías: "_s))
        << notices[0].toStdString();
}

TEST(PaidDeposits, ReadCompletedSalesAndCountAsZeroWhenTheReadFails)
{
    BackendTests::ClientFixture f;
    f.server.enqueue(
        ScriptedReply::json(200, R"([{"importe": 100, "ventas": {"estado": "completada"}},
                                                  {"importe": 50, "ventas": {"estado": "completada"}}])"));
    f.server.enqueue(refused());
    Customers::AgendaBackend agenda(*f.backend);
    EXPECT_EQ(TestSupport::runTask(agenda.paidDeposits(u"c1"_s)), 150);
    EXPECT_EQ(f.server.requests()[0].queryValue(u"ventas.estado"_s), u"neq.cancelada"_s);
    EXPECT_EQ(f.server.requests()[0].queryValue(u"cita_anticipo_id"_s), u"eq.c1"_s);
    // A failed read gives 0 and doesn't throw, so the caller can't tell it from an appointment
    // with no deposit paid.
    EXPECT_EQ(TestSupport::runTask(agenda.paidDeposits(u"c1"_s)), 0);
}

TEST(AppointmentDepositCharge, PricesTheFirstFlaggedLineOrDropsIt)
{
    struct Case
    {
        std::optional<QString> typed;
        std::optional<double> price; // none: the line is dropped
    } cases[] = {{u"12.345"_s, 12.35},
                 {u"0"_s, std::nullopt},
                 {u"-5"_s, std::nullopt},
                 {u"abc"_s, std::nullopt},
                 {std::nullopt, std::nullopt}};
    // Each case needs its own cart, because a run either prices the first line or removes it.
    for (const Case &c : cases) {
        TestSupport::FakeClock clock;
        Sale::Cart cart(clock);
        cart.addCartLine(Customers::depositLine(u"c1"_s, u"Cita apartada · Corte"_s));
        cart.addCartLine(Customers::depositLine(u"c2"_s, u"Cita apartada · Barba"_s));
        std::vector<QString> titles, notices;
        int checkouts = 0;
        Customers::DepositHooks hooks;
        hooks.cart = &cart;
        hooks.screenShown = [] { return true; };
        hooks.askAmount = [&](QString title) -> QCoro::Task<std::optional<QString>> {
            titles.push_back(title);
            // No value means the question was cancelled. That drops the line in the same way as an
            // amount that can't be used.
            co_return c.typed;
        };
        hooks.checkout = [&]() -> QCoro::Task<> {
            ++checkouts;
            co_return;
        };
        hooks.notice = [&](QString text) { notices.push_back(text); };
        TestSupport::runTask(Customers::chargeAppointmentDeposit(hooks));

        const std::string label = c.typed.value_or(u"(cancelled)"_s).toStdString();
        EXPECT_EQ(titles, (std::vector<QString>{u"Anticipo · Cita apartada · Corte"_s})) << label;
        if (c.price) {
            // With a price, both lines stay and the first loses its flag, so the next run will ask
            // about the second. Checkout follows once, and 12.345 is charged as 12.35.
            ASSERT_EQ(cart.lineCount(), 2) << label;
            EXPECT_EQ(cart.line(0).unitPrice, *c.price) << label;
            EXPECT_FALSE(cart.line(0).depositLine) << label;
            EXPECT_EQ(checkouts, 1) << label;
            EXPECT_TRUE(notices.empty()) << label;
        } else {
            // Once the line of c1 is removed, the line of c2 moves up to index 0. Checkout isn't
            // opened, and the notice tells the user that the appointment itself still stands.
            ASSERT_EQ(cart.lineCount(), 1) << label;
            EXPECT_EQ(cart.line(0).itemId, u"c2"_s) << label;
            EXPECT_EQ(checkouts, 0) << label;
            EXPECT_EQ(notices, (std::vector<QString>{u"La cita quedó agendada sin anticipo"_s}))
                << label;
        }
        // The second flagged line waits for the next run.
        EXPECT_TRUE(cart.line(cart.lineCount() - 1).depositLine) << label;
    }
}
