// The booking page against the stand-in over a real PostgreSQL, driven as a customer without an
// account would: the booking lands in the business's book and on its live channel.
#include "customers/booking/portalbackend.h"
#include "customers/ui/booking/bookingportalpage.h"

#include "core/backend/realtime.h"
#include "core/format/dates.h"

#include "../customers/customersfixture.h"
#include "devicezone.h"
#include "portalsteps.h"

#include <QPushButton>

using namespace Customers::Ui;
using namespace CustomersTests;
using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

using TestSupport::kPortalCut;

// The demo business taking bookings. The customer's device is not signed in; the device runs in the
// business's zone.
class BookingPortalStandIn : public CustomersStandIn
{
protected:
    void SetUp() override
    {
        CustomersStandIn::SetUp();
        if (IsSkipped())
            return;
        TestSupport::openDemoBookingPage(*db);
        m_zone.emplace("America/Mexico_City");
    }
    void TearDown() override
    {
        CustomersStandIn::TearDown();
        m_zone.reset();
    }

    Customers::PortalBackend portal() { return Customers::PortalBackend(*backend, clock); }
    TestSupport::PortalSteps steps() { return {*driver, page}; }

    // The page of `tenant`, once its business has answered.
    void open(const QString &tenant = QString::fromLatin1(kDemoTenant))
    {
        page = show(new BookingPortalPage(portal(), tenant));
        ASSERT_TRUE(waitUntil([&] { return !driver->isShown(u"portalLoading"_s); }));
    }
    // Tomorrow's first free time chosen (today's may all be past) and the fields filled in.
    void chooseTomorrowsFirstTime()
    {
        steps().chooseTomorrowsFirstTime(u"Lucia Perez"_s, u"55 9876 1234"_s);
    }
    std::string count(const std::string &from) const
    {
        return db->scalar("SELECT count(*) FROM " + from);
    }

    BookingPortalPage *page = nullptr;

private:
    std::optional<TestSupport::DeviceZone> m_zone;
};

TEST_F(BookingPortalStandIn, ACustomerBooksWithoutAnAccountAndTheBookSeesItLive)
{
    // The business's own device, signed in, watching its book.
    TestSupport::StandInDevice staff(*server, clock);
    staff.signIn();
    std::vector<Backend::RealtimeChange> changes;
    auto channel =
        staff.backend->realtime().channel(u"citas:"_s + QString::fromLatin1(kDemoTenant));
    channel->onPostgresChanges(
        u"citas"_s, [&](const Backend::RealtimeChange &change) { changes.push_back(change); },
        Backend::RowFilter{u"tenant_id"_s, QString::fromLatin1(kDemoTenant)});
    bool joined = false;
    QObject::connect(channel.get(), &Backend::RealtimeChannel::subscribed, [&] { joined = true; });
    channel->subscribe();
    ASSERT_TRUE(waitUntil([&] { return joined; }));

    open();
    EXPECT_EQ(page->title(),
              QString::fromStdString(db->scalar("SELECT nombre FROM tenants WHERE id = '" +
                                                std::string(kDemoTenant) + "'")));
    chooseTomorrowsFirstTime();
    const QString chosen = driver->text(u"portalSlot0"_s);
    steps().book();

    ASSERT_TRUE(driver->isShown(u"portalConfirmation"_s)) << notice().toStdString();
    const QDate tomorrow = clock.now().toLocalTime().date().addDays(1);
    EXPECT_EQ(driver->text(u"portalConfirmationText"_s),
              u"¡Listo! Tu cita de Corte quedó apartada para el "_s +
                  Core::formatDate(tomorrow, u"EEEE d 'de' MMMM") + u" a las "_s +
                  chosen.section(u" · "_s, 0, 0) + u"."_s);

    EXPECT_EQ(db->scalar("SELECT c.estado || ' ' || c.origen || ' ' || cl.nombre || ' ' || "
                         "cl.telefono || ' ' || (c.fecha_inicio AT TIME ZONE "
                         "'America/Mexico_City')::date FROM citas c JOIN clientes cl ON cl.id = "
                         "c.cliente_id WHERE c.tenant_id = '" +
                         std::string(kDemoTenant) + "'"),
              "pendiente portal Lucia Perez 5598761234 " +
                  tomorrow.toString(Qt::ISODate).toStdString());
    // The business sees it in its book, and its channel told it at once.
    Backend::Query book(u"citas"_s);
    book.select(u"estado, origen, recurso_id"_s).eq(u"origen"_s, u"portal"_s);
    const Json rows = runTask(staff.backend->run(std::move(book)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(QString::fromStdString(db->scalar("SELECT nombre FROM recursos WHERE id = '" +
                                                rows[0]["recurso_id"].get<std::string>() + "'")),
              chosen.section(u" · "_s, 1))
        << "the resource of the chosen time";
    ASSERT_TRUE(waitUntil([&] { return !changes.empty(); }));
    EXPECT_EQ(changes[0].eventType, u"INSERT"_s);
    EXPECT_EQ(changes[0].newRecord["origen"], "portal");
    EXPECT_EQ(changes[0].newRecord["estado"], "pendiente");
    channel.reset();
    staff.close();
}

// Taken by the business's own staff after the page read the day: the day is read again without
// that time, and what the customer typed stays.
TEST_F(BookingPortalStandIn, ATimeTakenMeanwhileIsReadAgainAndTheFieldsStay)
{
    open();
    chooseTomorrowsFirstTime();
    const Json times = runTask(portal().loadSlots(
        QString::fromLatin1(kDemoTenant), QString::fromLatin1(kPortalCut), page->chosenDay()));
    ASSERT_FALSE(times.empty());
    const std::string start = times[0]["inicio"].get<std::string>();
    const std::string resource = times[0]["recurso_id"].get<std::string>();
    const QString takenText = driver->text(u"portalSlot0"_s);
    db->exec("INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, "
             "fecha_fin, estado) VALUES ('" +
             std::string(kDemoTenant) + "', '" + kDemoBranch + "', '" + resource + "', '" +
             kPortalCut + "', '" + start + "', '" + start +
             "'::timestamptz + interval '30 minutes', 'confirmada')");
    const int loads = page->finishedSlotLoads();
    steps().book();

    EXPECT_EQ(notice(), u"Ese horario ya está ocupado para este recurso."_s);
    ASSERT_TRUE(waitUntil([&] { return page->finishedSlotLoads() == loads + 1; }));
    EXPECT_NE(driver->text(u"portalSlot0"_s), takenText);
    EXPECT_FALSE(driver->isShown(u"portalDetailsStep"_s));
    steps().chooseTime(0);
    EXPECT_EQ(driver->text(u"portalName"_s), u"Lucia Perez"_s);
    EXPECT_EQ(driver->text(u"portalPhone"_s), u"55 9876 1234"_s);
    EXPECT_EQ(count("citas WHERE origen = 'portal'"), "0");
}

// A backend without the challenge function is sent the booking without one: this stand-in still
// wants it, and its refusal shows that the booking went out bare. (Dropped before the gateway
// first reads its catalog, as an older backend never had it.)
TEST_F(BookingPortalStandIn, WithoutAChallengeFunctionTheBookingGoesOutWithoutOne)
{
    db->exec("DROP FUNCTION portal_reto(text)");
    open();
    chooseTomorrowsFirstTime();
    steps().book();
    EXPECT_EQ(notice(), u"Falta la verificación. Intenta de nuevo."_s);
    EXPECT_EQ(count("citas"), "0");
}

// Any other failure of the challenge sends no booking: the form stays filled, nothing is booked.
TEST_F(BookingPortalStandIn, AFailedChallengeBooksNothingAndKeepsTheForm)
{
    open();
    chooseTomorrowsFirstTime();
    db->exec("UPDATE tenants SET configuracion = jsonb_set(configuracion, '{portal,activo}', "
             "'false')");
    steps().book();
    EXPECT_EQ(notice(), u"Este negocio no tiene reservas en línea."_s);
    EXPECT_TRUE(driver->isShown(u"portalDetailsStep"_s));
    EXPECT_EQ(driver->text(u"portalName"_s), u"Lucia Perez"_s);
    EXPECT_EQ(count("citas"), "0");
    EXPECT_EQ(count("clientes WHERE nombre = 'Lucia Perez'"), "0");
}

TEST_F(BookingPortalStandIn, ALinkThatTakesNoBookingsShowsWhyInPlaceOfTheSteps)
{
    struct Case
    {
        const char *tenant;
        const char *change;
        const char *shown;
    } cases[] = {
        {"not-a-business' OR '1'='1", "", "Este enlace de reservas no es válido."},
        {"d0000000-0000-4000-8000-00000000ffff", "", "Este enlace de reservas no es válido."},
        {kDemoTenant,
         "UPDATE tenants SET configuracion = jsonb_set(configuracion, '{portal,activo}', 'false')",
         "Este negocio no tiene reservas en línea."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tenant);
        if (*c.change)
            db->exec(c.change);
        open(QString::fromLatin1(c.tenant));
        EXPECT_EQ(page->title(), u"Reservar cita"_s);
        EXPECT_EQ(driver->text(u"portalFailure"_s), QString::fromUtf8(c.shown));
        EXPECT_FALSE(driver->isShown(u"portalServices"_s));
    }
}

} // namespace
