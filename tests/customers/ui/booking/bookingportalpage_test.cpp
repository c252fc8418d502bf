// The booking page driven as a customer would, against a scripted backend: what it shows after each
// answer and what it sends.
#include "customers/booking/portalbackend.h"
#include "customers/ui/booking/bookingportalpage.h"

#include "core/backend/backend.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/noticebar.h"

#include "devicezone.h"
#include "fakeclock.h"
#include "portalsteps.h"
#include "scriptedserver.h"
#include "uitest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <deque>

using namespace Customers::Ui;
using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::RecordedRequest;
using TestSupport::ScriptedReply;
using TestSupport::waitUntil;

namespace {

// Drives the booking page through its widgets against a server whose answers are scripted per
// portal function, then checks both what the page shows and the parameters it sent. SetUp queues
// an ordinary business, two free times and an easy challenge; a test adds or replaces answers
// before the calls that need them. A booking then goes service, time, fields, button, in that
// order, because the page shows a step only once the one before it is done. The clock and the
// device's zone are fixed, so dates and times can be compared as literal text.
const char kBusiness[] =
    R"({"nombre":"Barbería Don Beto","servicios":[)"
    R"({"id":"svc-corte","nombre":"Corte","duracion_minutos":30,"precio":150},)"
    R"({"id":"svc-barba","nombre":"Barba","duracion_minutos":20,"precio":90}]})";
// Both times are on 2 March, 10:00 and 10:30 in Mexico City (UTC-6). As the only answer queued
// they come back for whichever day is asked, so a test of the days has to look at the dates sent,
// not at the times shown.
const char kTwoTimes[] =
    R"([{"inicio":"2026-03-02T16:00:00+00:00","recurso_id":"r1","recurso_nombre":"Silla 1"},)"
    R"({"inicio":"2026-03-02T16:30:00+00:00","recurso_id":"r1","recurso_nombre":"Silla 1"}])";

// The page over a client of a scripted backend: each portal function answers from its own queue
// (the last answer stays), and every call is kept.
class BookingPortalScripted : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        TestSupport::runTask(store.load());
        Backend::BackendOptions options;
        // Every request that reaches the server lands in calls, so the client should send none of
        // its own accord.
        options.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{server.url(), u"anon-key"_s}, store, clock, nullptr, options);
        server.setHandler([this](const RecordedRequest &request) {
            const QString function = QString::fromLatin1(request.path).section(u'/', -1);
            // Parsed without exceptions: a body that is not JSON is kept as a discarded value and
            // does not throw out of the handler.
            calls.push_back({function, Json::parse(request.body.toStdString(), nullptr, false)});
            // A function nobody scripted gets an empty queue here and answers 200 with an empty
            // list.
            std::deque<ScriptedReply> &queue = answers[function];
            if (queue.empty())
                return ScriptedReply::json(200, "[]");
            // Copied before the pop, which destroys the front element. With A and B queued, the
            // calls get A, B, B and so on.
            ScriptedReply reply = queue.front();
            if (queue.size() > 1)
                queue.pop_front();
            return reply;
        });
        answer(u"portal_negocio"_s, kBusiness);
        answer(u"portal_disponibilidad"_s, kTwoTimes);
        answer(u"portal_reto"_s, R"({"id":"reto-1","semilla":"abc","dificultad":1})");
    }
    void TearDown() override
    {
        // The order matters: calls still in flight are let finish before the client is destroyed.
        // The handler uses answers and calls, which are declared after the server and so are
        // destroyed before it; the server is closed here, while both still exist.
        UiTest::TearDown();
        server.close();
        TestSupport::settleWhile([this] { return backend->requestsInFlight() > 0; });
        backend.reset();
    }

    // Appends to the queue. For a function SetUp already scripted, the earlier answer would still
    // be given first, so a test that wants another one assigns answers[function] instead.
    void answer(const QString &function, const char *body, int status = 200)
    {
        answers[function].push_back(ScriptedReply::json(status, body));
    }
    // Opens the page of "tenant-a" and waits for the business.
    void open()
    {
        page = new BookingPortalPage(Customers::PortalBackend(*backend, clock), u"tenant-a"_s);
        navigator()->setHome(page);
        // The loading sign goes away on a refusal as well as on an answer, so failing businesses
        // can be opened this way too. A failed ASSERT leaves only this method, not the test that
        // called it.
        ASSERT_TRUE(waitUntil([&] { return !driver->isShown(u"portalLoading"_s); }));
    }
    // The parameters of each call of `function`, in order.
    std::vector<Json> sentTo(const QString &function) const
    {
        std::vector<Json> sent;
        for (const auto &[name, body] : calls)
            if (name == function)
                sent.push_back(body);
        return sent;
    }
    QString notice() const
    {
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }

    QTemporaryDir dir;
    Core::LocalStore store{dir.filePath(u"store.json"_s)};
    // A Monday morning in Mexico City.
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(15, 0), Qt::UTC)};
    TestSupport::ScriptedServer server;
    std::unique_ptr<Backend::BackendClient> backend;
    std::map<QString, std::deque<ScriptedReply>> answers;
    std::vector<std::pair<QString, Json>> calls;
    // Built anew on each call around the current page, so it must be used after open() and stays
    // right when a test opens a second page.
    TestSupport::PortalSteps steps() { return {*driver, page}; }

    TestSupport::DeviceZone zone{"America/Mexico_City"};
    BookingPortalPage *page = nullptr;
};

} // namespace

TEST_F(BookingPortalScripted, EachStepAppearsOnceTheOneBeforeIsDoneAndTheDayStepsByCalendarDays)
{
    open();
    EXPECT_EQ(page->title(), u"Barbería Don Beto"_s);
    EXPECT_EQ(driver->text(u"portalService0"_s), u"Corte · 30 min · $150.00"_s);
    EXPECT_FALSE(driver->isShown(u"portalDayStep"_s));
    // The request carries the service's id, so no times can be asked for before a service is
    // chosen.
    EXPECT_TRUE(sentTo(u"portal_disponibilidad"_s).empty());

    steps().chooseService(0);
    // The fake clock's 15:00 UTC is 9:00 on Monday 2 March in the device's zone.
    EXPECT_EQ(driver->text(u"portalDay"_s), u"lunes 2 mar"_s);
    EXPECT_FALSE(driver->find(u"portalDayBack"_s)->isEnabled()) << "today is the first day";
    EXPECT_EQ(driver->text(u"portalSlot1"_s), u"10:30 · Silla 1"_s);
    EXPECT_FALSE(driver->isShown(u"portalDetailsStep"_s));
    steps().chooseTime(1);
    EXPECT_TRUE(driver->isShown(u"portalDetailsStep"_s));
    EXPECT_TRUE(driver->find<QPushButton>(u"portalSlot1"_s)->isChecked());

    // Every reload clears the chosen time; another service keeps the day.
    steps().tapAndWaitForTimes(u"portalDayForward"_s);
    EXPECT_TRUE(driver->find(u"portalDayBack"_s)->isEnabled());
    EXPECT_FALSE(driver->isShown(u"portalDetailsStep"_s));
    steps().chooseService(1);
    EXPECT_EQ(driver->text(u"portalDay"_s), u"martes 3 mar"_s);
    EXPECT_TRUE(driver->find<QPushButton>(u"portalService1"_s)->isChecked());
    EXPECT_FALSE(driver->find<QPushButton>(u"portalService0"_s)->isChecked());
    steps().tapAndWaitForTimes(u"portalDayBack"_s);
    EXPECT_FALSE(driver->find(u"portalDayBack"_s)->isEnabled());

    // Four loads, one per tap: the first service today, the arrow to the 3rd, the second service
    // still on the 3rd, and the arrow back to the 2nd. Choosing a time asks the backend nothing.
    std::vector<std::string> days;
    for (const Json &sent : sentTo(u"portal_disponibilidad"_s))
        days.push_back(sent["p_servicio_id"].get<std::string>() + " " +
                       sent["p_fecha"].get<std::string>());
    EXPECT_EQ(days, (std::vector<std::string>{"svc-corte 2026-03-02", "svc-corte 2026-03-03",
                                              "svc-barba 2026-03-03", "svc-barba 2026-03-02"}));
}

// The time was taken meanwhile: the day is read again and a time must be chosen again, while
// what the customer typed stays.
TEST_F(BookingPortalScripted, ATimeTakenMeanwhileReloadsTheDayAndKeepsTheFields)
{
    answer(u"portal_reservar"_s,
           R"({"code":"23P01","message":"conflicting key value violates exclusion constraint"})",
           409);
    open();
    steps().chooseService(0);
    steps().chooseTime(0);
    steps().fillIn(u"Ana Lopez"_s, u"5512345678"_s, u"ana@correo.mx"_s);
    // Read before booking, because book() waits only for the booking to end; the reload it sets
    // off is counted apart and may finish before or after that.
    const int loads = page->finishedSlotLoads();
    steps().book();

    EXPECT_EQ(notice(), u"Ese horario ya está ocupado para este recurso."_s);
    ASSERT_TRUE(waitUntil([&] { return page->finishedSlotLoads() == loads + 1; }));
    // One call from choosing the service and one from the reload.
    EXPECT_EQ(sentTo(u"portal_disponibilidad"_s).size(), 2u);
    EXPECT_FALSE(driver->isShown(u"portalDetailsStep"_s));
    // The reload brings the same two times again, so the chosen one is back in its place and must
    // still come up unchecked.
    EXPECT_FALSE(driver->find<QPushButton>(u"portalSlot0"_s)->isChecked());
    steps().chooseTime(1);
    EXPECT_EQ(driver->text(u"portalName"_s), u"Ana Lopez"_s);
    EXPECT_EQ(driver->text(u"portalPhone"_s), u"5512345678"_s);
    EXPECT_EQ(driver->text(u"portalEmail"_s), u"ana@correo.mx"_s);
    EXPECT_EQ(driver->text(u"portalBook"_s), u"Reservar"_s);
    EXPECT_TRUE(driver->find(u"portalBook"_s)->isEnabled());
}

// A refusal other than a taken time leaves the page as it was; a failed challenge sends no
// booking at all.
TEST_F(BookingPortalScripted, AnotherRefusalLeavesThePageAsItWas)
{
    struct Case
    {
        const char *name;
        const char *function;
        int status;
        const char *body;
        const char *shown;
        // How many calls to portal_reservar are expected: 0 where the challenge ends the attempt,
        // 1 where the booking itself is refused.
        size_t bookings;
    } cases[] = {
        {"challenge refused", "portal_reto", 429,
         R"({"code":"PT429","message":"Demasiadas consultas; intenta en unos minutos."})",
         "Demasiadas consultas; intenta en unos minutos.", 0},
        {"challenge too hard", "portal_reto", 200, R"({"id":"r","semilla":"x","dificultad":12})",
         "No se pudo verificar la reserva. Intenta de nuevo.", 0},
        {"booking refused", "portal_reservar", 400,
         R"({"code":"P0001","message":"Escribe un teléfono de 10 dígitos."})",
         "Escribe un teléfono de 10 dígitos.", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are per case, so the calls of the case before must go.
        calls.clear();
        // Replaces the whole queue; an appended answer would wait behind the challenge SetUp
        // queued, and the first two cases would book.
        answers[QString::fromLatin1(c.function)] = {ScriptedReply::json(c.status, c.body)};
        open();
        steps().chooseService(0);
        steps().chooseTime(0);
        // The two-digit phone goes out as typed: the third case expects one booking call, and its
        // refusal comes from the backend. The empty email is not typed at all.
        steps().fillIn(u"Ana"_s, u"55"_s, {});
        steps().book();
        // The first and third texts are the message of the backend's answer. The second is the
        // page's own, since that answer is a 200 whose difficulty of 12 it declines to solve.
        EXPECT_EQ(notice(), QString::fromUtf8(c.shown));
        EXPECT_EQ(sentTo(u"portal_reservar"_s).size(), c.bookings);
        EXPECT_EQ(sentTo(u"portal_disponibilidad"_s).size(), 1u) << "no reload";
        EXPECT_TRUE(driver->find<QPushButton>(u"portalSlot0"_s)->isChecked());
        EXPECT_EQ(driver->text(u"portalPhone"_s), u"55"_s);
        EXPECT_TRUE(driver->find(u"portalBook"_s)->isEnabled());
        // Puts the script back for the next case. After the booking case this queues a second copy
        // of the same challenge, which changes nothing.
        answers.erase(QString::fromLatin1(c.function));
        answer(u"portal_reto"_s, R"({"id":"reto-1","semilla":"abc","dificultad":1})");
    }
}

// While the challenge is solved on this thread the page keeps drawing, and the button says so.
TEST_F(BookingPortalScripted, TheButtonSaysVerificandoUntilTheConfirmationShows)
{
    // Harder than SetUp's difficulty of 1, because the checks below need the search to be still
    // running when they look.
    answers[u"portal_reto"_s] = {ScriptedReply::json(
        200, R"({"id":"reto-4","semilla":"3f2a9c0d5e8b41f7a6c2d9e0b3f1a4c7","dificultad":4})")};
    answer(u"portal_reservar"_s, R"({"id":"c1","inicio":"2026-03-02T10:30:00-06:00"})");
    open();
    steps().chooseService(0);
    steps().chooseTime(1);
    steps().fillIn(u"Ana"_s, u"5512345678"_s, {});
    // On a phone the button is below the fold; the page must stay there while it works.
    frame->resize(400, 500);
    // Lets the layout follow the new size before the scroll position is set from it.
    TestSupport::settle();
    auto *scroll = driver->find<QScrollArea>(u"portalScroll"_s);
    scroll->ensureWidgetVisible(driver->find(u"portalBook"_s));
    const int scrolledTo = scroll->verticalScrollBar()->value();
    // Without a real scroll, the later check that the position is unchanged would prove nothing.
    ASSERT_GT(scrolledTo, 0);
    // Clicked directly, as steps().book() returns only once the booking has ended and the state in
    // between would be missed.
    ASSERT_TRUE(driver->click(u"portalBook"_s));
    ASSERT_TRUE(waitUntil([&] { return sentTo(u"portal_reto"_s).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return driver->text(u"portalBook"_s) == u"Verificando…"_s; }));
    EXPECT_FALSE(driver->find(u"portalBook"_s)->isEnabled());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolledTo);
    EXPECT_TRUE(sentTo(u"portal_reservar"_s).empty()) << "still solving";

    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"portalConfirmation"_s); }));
    // The solution belongs to this seed and difficulty; changing either one above changes the
    // number.
    EXPECT_EQ(sentTo(u"portal_reservar"_s).at(0)["p_solucion"], 192800);
    // The start goes back exactly as the backend gave it, in UTC, while the customer reads the
    // same instant as 10:30.
    EXPECT_EQ(sentTo(u"portal_reservar"_s).at(0)["p_inicio"], "2026-03-02T16:30:00+00:00");
    EXPECT_EQ(driver->text(u"portalConfirmationText"_s),
              u"¡Listo! Tu cita de Corte quedó apartada para el lunes 2 de marzo a las 10:30."_s);
    EXPECT_EQ(driver->text(u"portalConfirmationNote"_s), u"El negocio la confirmará contigo."_s);
    EXPECT_FALSE(driver->isShown(u"portalDayStep"_s));
    EXPECT_FALSE(driver->isShown(u"portalServices"_s));
}

TEST_F(BookingPortalScripted, ABusinessThatDoesNotAnswerShowsWhyInPlaceOfTheSteps)
{
    answers[u"portal_negocio"_s] = {ScriptedReply::json(
        400, R"({"code":"P0001","message":"Este enlace de reservas no es válido."})")};
    open();
    EXPECT_EQ(page->title(), u"Reservar cita"_s);
    EXPECT_EQ(driver->text(u"portalFailure"_s), u"Este enlace de reservas no es válido."_s);
    EXPECT_FALSE(driver->isShown(u"portalServices"_s));
    // The link's business is the only parameter sent. The extra parentheses keep the macro from
    // splitting the braces at their comma.
    EXPECT_EQ(sentTo(u"portal_negocio"_s).at(0), (Json{{"p_tenant_id", "tenant-a"}}));
}

// Where the clocks change, 24 hours back from a midnight after the change is still the day
// before it: stepping by hours would skip a day. The arrows step calendar days.
TEST_F(BookingPortalScripted, TheDayArrowsStepCalendarDaysAcrossAChangeOfTheClocks)
{
    TestSupport::DeviceZone chicago("America/Chicago"); // clocks forward on 8 March 2026
    // Set before the page opens, which takes its first day from this clock: 18:00 UTC is noon on 7
    // March in Chicago.
    clock.set(QDateTime(QDate(2026, 3, 7), QTime(18, 0), Qt::UTC));
    open();
    steps().chooseService(0);
    for (const char *arrow :
         {"portalDayForward", "portalDayForward", "portalDayBack", "portalDayBack"})
        steps().tapAndWaitForTimes(QString::fromLatin1(arrow));
    std::vector<std::string> days;
    for (const Json &sent : sentTo(u"portal_disponibilidad"_s))
        days.push_back(sent["p_fecha"].get<std::string>());
    // The fourth entry is the one at stake. Midnight on 9 March in Chicago is 05:00 UTC, and 24
    // hours earlier it is 23:00 on the 7th, so stepping by hours would go from the 9th straight to
    // the 7th.
    EXPECT_EQ(days, (std::vector<std::string>{"2026-03-07", "2026-03-08", "2026-03-09",
                                              "2026-03-08", "2026-03-07"}));
    EXPECT_FALSE(driver->find(u"portalDayBack"_s)->isEnabled());
}

// The page can close while the challenge is being solved; the search, the booking it sends and its
// answer must not touch the page or its calls' object (ASan flags any late access).
TEST_F(BookingPortalScripted, ClosingThePageWhileItVerifiesTouchesNothing)
{
    answers[u"portal_reto"_s] = {ScriptedReply::json(
        200, R"({"id":"reto-4","semilla":"3f2a9c0d5e8b41f7a6c2d9e0b3f1a4c7","dificultad":4})")};
    open();
    steps().chooseService(0);
    steps().chooseTime(0);
    steps().fillIn(u"Ana"_s, u"5512345678"_s, {});
    ASSERT_TRUE(driver->click(u"portalBook"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->text(u"portalBook"_s) == u"Verificando…"_s; }));
    // Replaces the page in the middle of its search; from here on the page pointer must not be
    // used.
    navigator()->setHome(new QWidget);
    TestSupport::settle();
    // Both halves are needed: the earlier calls may all be answered before the booking has gone
    // out. Waiting for its answer too keeps a late access inside this test, where it would be
    // caught.
    EXPECT_TRUE(waitUntil([&] {
        return server.answered() == int(calls.size()) && sentTo(u"portal_reservar"_s).size() == 1;
    }));
}
