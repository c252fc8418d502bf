#pragma once

#include "customers/ui/booking/bookingportalpage.h"

#include "standinworld.h"

#include "support.h"
#include "widgetdriver.h"

#include <QString>

#include <gtest/gtest.h>

namespace TestSupport {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::waitUntil;

inline constexpr char kPortalChair[] = "d0000000-0000-4000-8000-000000000781";
inline constexpr char kPortalCut[] = "d0000000-0000-4000-8000-000000000791";

// The demo business with its booking page and book on, and besides its own services and resources
// a 30-minute cut and a chair open every day 09:00-18:00 (the business's zone is Mexico City's).
inline void openDemoBookingPage(const TestDatabase &db)
{
    const std::string a = kDemoTenant;
    db.exec("UPDATE public.tenants SET configuracion = jsonb_set(jsonb_set("
            "coalesce(configuracion, '{}'), '{modulos,agenda}', 'true'), '{portal}', "
            "'{\"activo\": true}') WHERE id = '" +
            a +
            "';"
            "INSERT INTO public.servicios (id, tenant_id, nombre, duracion_minutos, precio) "
            "VALUES ('" +
            kPortalCut + "', '" + a +
            "', 'Corte', 30, 120);"
            "INSERT INTO public.recursos (id, tenant_id, sucursal_id, nombre) VALUES ('" +
            kPortalChair + "', '" + a + "', '" + kDemoBranch +
            "', 'Silla 1');"
            "INSERT INTO public.disponibilidad_recurso (tenant_id, recurso_id, dia_semana, "
            "hora_inicio, hora_fin) SELECT '" +
            a + "'::uuid, '" + kPortalChair +
            "'::uuid, d, '09:00', '18:00' FROM generate_series(0, 6) d;");
}

// A customer's steps on the booking page, each waiting for what the page reads after it.
class PortalSteps
{
public:
    PortalSteps(TestSupport::WidgetDriver &driver, Customers::Ui::BookingPortalPage *page)
        : m_driver(driver), m_page(page)
    {
    }

    // Taps the chip of the `index`-th service (or a day arrow) and waits for the day's free times.
    void tapAndWaitForTimes(const QString &objectName)
    {
        const int loads = m_page->finishedSlotLoads();
        ASSERT_TRUE(m_driver.click(objectName));
        ASSERT_TRUE(waitUntil([&] { return m_page->finishedSlotLoads() == loads + 1; }));
    }
    // The chip of the service named `name` (the services come in the backend's order).
    void chooseServiceNamed(const QString &name)
    {
        for (int i = 0; m_driver.isShown(u"portalService"_s + QString::number(i)); ++i)
            if (m_driver.text(u"portalService"_s + QString::number(i)).startsWith(name + u" · "_s))
                return chooseService(i);
        ADD_FAILURE() << "no service " << name.toStdString();
    }
    void chooseService(int index)
    {
        tapAndWaitForTimes(u"portalService"_s + QString::number(index));
    }
    void chooseTime(int index)
    {
        ASSERT_TRUE(m_driver.click(u"portalSlot"_s + QString::number(index)));
    }
    // Tomorrow's first free time (today's may all be past) with the fields filled in.
    void chooseTomorrowsFirstTime(const QString &name, const QString &phone)
    {
        chooseServiceNamed(u"Corte"_s);
        tapAndWaitForTimes(u"portalDayForward"_s);
        ASSERT_TRUE(m_driver.isShown(u"portalSlot0"_s));
        chooseTime(0);
        fillIn(name, phone, {});
    }
    void fillIn(const QString &name, const QString &phone, const QString &email)
    {
        m_driver.type(u"portalName"_s, name);
        m_driver.type(u"portalPhone"_s, phone);
        if (!email.isEmpty())
            m_driver.type(u"portalEmail"_s, email);
    }
    // Taps "Reservar" and waits until the booking has ended, either way.
    void book()
    {
        const int bookings = m_page->finishedBookings();
        ASSERT_TRUE(m_driver.click(u"portalBook"_s));
        ASSERT_TRUE(waitUntil([&] { return m_page->finishedBookings() == bookings + 1; }, 60s));
    }

private:
    TestSupport::WidgetDriver &m_driver;
    Customers::Ui::BookingPortalPage *m_page;
};

} // namespace TestSupport
