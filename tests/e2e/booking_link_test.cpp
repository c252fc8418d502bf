// A booking link opens the public booking page in place of the program, and a customer books
// through it end to end.
#include "e2efixture.h"

#include "customers/ui/booking/bookingportalpage.h"
#include "customers/ui/customersmodule.h"

#include "devicezone.h"
#include "portalsteps.h"

using namespace E2E;
using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// Even with a user signed in on the device, the link shows the booking page and nothing else, and
// the page never signs anyone in or out.
TEST_F(AccountsApp, ABookingLinkOpensThePageInPlaceOfTheProgramAndBooks)
{
    TestSupport::DeviceZone zone("America/Mexico_City");
    TestSupport::openDemoBookingPage(*db);
    signIn(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(waitForHome(Home::Businesses));
    answerRememberOffer(u"rememberNo"_s);
    ASSERT_TRUE(waitForWidget(u"businessRow0"_s));
    TestSupport::settle(); // the answered offer writes the store before the program goes
    const QString user = run->backend().auth().session()->user.id;

    bookingPage = &Customers::Ui::bookingPortalPage;
    restart(Core::Ui::readLaunchOptions(
        {u"tillora"_s,
         u"--url=https://reservas.example.mx/?reservar="_s + QString::fromLatin1(kDemoTenant)},
        {}));
    ASSERT_TRUE(waitForHome(Home::Booking));
    auto *page = qobject_cast<Customers::Ui::BookingPortalPage *>(navigator()->home());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForWidget(u"portalService0"_s));
    TestSupport::PortalSteps steps(*driver, page);
    steps.chooseTomorrowsFirstTime(u"Marta Ruiz"_s, u"5587001122"_s);
    steps.book();
    ASSERT_TRUE(waitForWidget(u"portalConfirmation"_s)) << notice().toStdString();

    EXPECT_EQ(db->scalar("SELECT c.estado || ' ' || c.origen || ' ' || cl.nombre FROM citas c "
                         "JOIN clientes cl ON cl.id = c.cliente_id"),
              "pendiente portal Marta Ruiz");
    EXPECT_EQ(home(), Home::Booking);
    ASSERT_TRUE(run->backend().auth().session());
    EXPECT_EQ(run->backend().auth().session()->user.id, user);
}

} // namespace
