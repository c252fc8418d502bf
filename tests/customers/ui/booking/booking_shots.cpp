// Pictures of the public booking page for people to look at, written when VENDALIA_SHOTS_DIR is
// set: its three steps, the confirmation and its refusals, on a wide window and a phone.
#include "customers/booking/portalbackend.h"
#include "customers/ui/booking/bookingportalpage.h"

#include "core/ui/kit/theme/theme.h"

#include "../customers/customersfixture.h"
#include "devicezone.h"
#include "portalsteps.h"

#include <QDir>
#include <QScrollArea>

using namespace Customers::Ui;
using namespace CustomersTests;
using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// The parameter picks the color scheme: true takes the pictures in dark, false in light.
class BookingShots : public CustomersStandIn, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp at once, so neither the database nor the page is prepared when
        // no pictures are wanted.
        if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
            GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
        }
        // Set before the base class prepares its side, so that the widgets are built in the right
        // colors.
        Core::Ui::setColorSchemeOverride(GetParam());
        CustomersStandIn::SetUp();
        TestSupport::openDemoBookingPage(*db);
        // The order of the statements matters: the hours are selected from the chair just
        // inserted, and the last updates switch off by name what does not belong to the shop.
        // Silla 2 opens daily from 10:00 to 14:00.
        db->exec("INSERT INTO public.servicios (tenant_id, nombre, duracion_minutos, precio) "
                 "VALUES ('" +
                 std::string(kDemoTenant) + "', 'Corte y barba', 50, 220), ('" + kDemoTenant +
                 "', 'Tinte completo', 90, 650), ('" + kDemoTenant +
                 "', 'Arreglo de barba', 20, 90);"
                 "INSERT INTO public.recursos (tenant_id, sucursal_id, nombre) VALUES ('" +
                 kDemoTenant + "', '" + kDemoBranch +
                 "', 'Silla 2');"
                 "INSERT INTO public.disponibilidad_recurso (tenant_id, recurso_id, dia_semana, "
                 "hora_inicio, hora_fin) SELECT r.tenant_id, r.id, d, '10:00', '14:00' FROM "
                 "public.recursos r, generate_series(0, 6) d WHERE r.nombre = 'Silla 2';"
                 // a barber's shop rather than the demo's grocery
                 "UPDATE public.tenants SET nombre = 'Barbería Don Beto';"
                 "UPDATE public.servicios SET activo = false WHERE nombre NOT IN ('Corte', "
                 "'Corte y barba', 'Tinte completo', 'Arreglo de barba');"
                 "UPDATE public.recursos SET activo = false WHERE nombre NOT LIKE 'Silla %';");
    }
    void TearDown() override
    {
        CustomersStandIn::TearDown();
        // The override is not part of the fixture's objects, so it is cleared by hand for the
        // tests that follow.
        Core::Ui::setColorSchemeOverride(std::nullopt);
    }
    // One picture at each size, scrolled down to the form when asked; the last size stays.
    void save(const QString &name, bool toTheForm = false)
    {
        // The wide size comes last, so the steps after a save go on at 1400 by 900. A file is
        // called, for example, booking-1-service-400-light.png.
        for (const QSize size : {QSize(400, 800), QSize(1400, 900)}) {
            frame->resize(size);
            TestSupport::spin(150ms);
            // Scrolled again at each size, since the new layout moves the button.
            if (toTheForm) {
                scrollToTheButton();
                TestSupport::spin(50ms);
            }
            const QString dir = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
            QDir().mkpath(dir);
            EXPECT_TRUE(frame->grab().save(dir + u"/booking-"_s + name + u'-' +
                                           QString::number(size.width()) +
                                           (GetParam() ? u"-dark.png"_s : u"-light.png"_s)));
        }
    }
    // The tenant is plain text, so a broken link can be opened as well. Each call shows a new page
    // and points page at it.
    void open(const QString &tenant = QString::fromLatin1(kDemoTenant))
    {
        page = show(new BookingPortalPage(Customers::PortalBackend(*backend, clock), tenant));
        ASSERT_TRUE(waitUntil([&] { return !driver->isShown(u"portalLoading"_s); }));
    }
    // Built anew on each call, so the steps act on the page opened last.
    TestSupport::PortalSteps steps() { return {*driver, page}; }
    // The form and its button in sight, as a customer scrolls down to them.
    void scrollToTheButton()
    {
        auto *scroll = driver->find<QScrollArea>(u"portalScroll"_s);
        scroll->ensureWidgetVisible(driver->find(u"portalBook"_s), 16, 16);
    }

    // A fixed zone keeps the times in the pictures the same on any machine.
    TestSupport::DeviceZone zone{"America/Mexico_City"};
    BookingPortalPage *page = nullptr;
};

// One long walk in a fixed order: each picture starts from the state that the steps before it
// left, and the page is switched off only at the end.
TEST_P(BookingShots, TheStepsTheConfirmationAndTheRefusals)
{
    open();
    save(u"1-service"_s);
    steps().chooseService(0);
    steps().tapAndWaitForTimes(u"portalDayForward"_s);
    save(u"2-day-and-time"_s);
    steps().chooseTime(2);
    steps().fillIn(u"Lucia Perez"_s, u"55 9876 1234"_s, u"lucia@correo.mx"_s);
    save(u"3-details"_s, true);

    // A refusal of the backend is a notice over the filled form.
    steps().fillIn(u"Lucia Perez"_s, u"5598"_s, u"lucia@correo.mx"_s);
    steps().book();
    save(u"refusal-phone"_s, true);
    // Dismissed so that the notice does not show up in the next pictures.
    frame->notices()->dismiss();

    // The time taken by the shop meanwhile: the notice over the day read again.
    steps().chooseServiceNamed(u"Corte"_s);
    // Reads from the backend the same service and day that the page shows, so times[0] is the slot
    // that chooseTime(0) picks.
    const Core::Json times = TestSupport::runTask(
        Customers::PortalBackend(*backend, clock)
            .loadSlots(QString::fromLatin1(kDemoTenant),
                       QString::fromLatin1(TestSupport::kPortalCut), page->chosenDay()));
    ASSERT_FALSE(times.empty());
    const std::string start = times[0]["inicio"].get<std::string>();
    steps().chooseTime(0);
    steps().fillIn(u"Lucia Perez"_s, u"55 9876 1234"_s, u"lucia@correo.mx"_s);
    // Written after the time was chosen, so the page still offers it. The row takes the same chair
    // for 30 minutes from the same start.
    db->exec("INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, "
             "fecha_fin, estado) VALUES ('" +
             std::string(kDemoTenant) + "', '" + kDemoBranch + "', '" +
             times[0]["recurso_id"].get<std::string>() + "', '" + TestSupport::kPortalCut + "', '" +
             start + "', '" + start + "'::timestamptz + interval '30 minutes', 'confirmada')");
    // Counted before booking: one more finished load means that the day was read again after the
    // refusal.
    const int loads = page->finishedSlotLoads();
    steps().book();
    ASSERT_TRUE(waitUntil([&] { return page->finishedSlotLoads() == loads + 1; }));
    save(u"refusal-taken"_s);
    frame->notices()->dismiss();
    // The first time is taken now, so another one is needed to go on.
    steps().chooseTime(2);

    // The button while the challenge is solved, caught between two slices of the search.
    steps().fillIn(u"Lucia Perez"_s, u"55 9876 1234"_s, u"lucia@correo.mx"_s);
    // save() is not used here: its resizing and waiting could outlast the moment when the button
    // shows this text. The size is set before the click and the picture is taken straight away.
    frame->resize(400, 800);
    TestSupport::spin(150ms);
    scrollToTheButton();
    driver->click(u"portalBook"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->text(u"portalBook"_s) == u"Verificando…"_s; }));
    const QString dir = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
    EXPECT_TRUE(frame->grab().save(dir + u"/booking-verifying-400"_s +
                                   (GetParam() ? u"-dark.png"_s : u"-light.png"_s)));
    // The challenge has to be solved before the booking goes through, hence the wait of up to 60
    // seconds.
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"portalConfirmation"_s); }, 60s));
    save(u"4-confirmation"_s);

    open(u"enlace-roto"_s);
    save(u"refusal-link"_s);
    // Done last, because any booking page of this tenant opened afterwards is refused.
    db->exec("UPDATE tenants SET configuracion = jsonb_set(configuracion, '{portal,activo}', "
             "'false')");
    open();
    save(u"refusal-off"_s);
}

// The prefix is empty, so the scheme's name, Dark or Light, is what tells the two runs apart.
INSTANTIATE_TEST_SUITE_P(, BookingShots, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
