#pragma once

#include "customers/ui/booking/bookingportalpage.h"

#include "support.h"
#include "widgetdriver.h"

#include <QString>

#include <gtest/gtest.h>

namespace BookingTests {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::waitUntil;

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
    void chooseService(int index)
    {
        tapAndWaitForTimes(u"portalService"_s + QString::number(index));
    }
    void chooseTime(int index)
    {
        ASSERT_TRUE(m_driver.click(u"portalSlot"_s + QString::number(index)));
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

} // namespace BookingTests
