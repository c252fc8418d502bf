// Every read has an end: with the gateway hanging (not down), the customers, quotations and agenda
// tabs show their wait at once and end their reload at the client's limit instead of waiting for
// ever.
#include "core/ui/kit/frame/noticebar.h"
#include "customers/ui/agenda/agendascreen.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/customersscreen.h"
#include "customers/ui/quotations/quotationsscreen.h"
#include "sale/cart/cart.h"

#include "stalledbackendfixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::StalledBackendTest;
using TestSupport::waitUntil;

namespace {

// The list keeps the rows it showed; they are the kept copy, shown without a notice.
TEST_F(StalledBackendTest, CustomersEndAtTheLimitWithTheirRows)
{
    answerThenStall("clientes", R"([{"id":"c1","nombre":"Rosa","telefono":null}])");
    auto *screen =
        new Customers::Ui::CustomersScreen(Customers::CustomerBackend(*backend), session());
    frame.navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 1; }));
    ASSERT_EQ(screen->customers().rowCount(), 1);

    reloadPastTheLimit([screen] { screen->loadCustomers(); });
    EXPECT_TRUE(waitingShown);
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 2; }));
    EXPECT_EQ(screen->customers().rowCount(), 1);
    EXPECT_TRUE(waitUntil([&] { return !showsWaiting(); })); // the wait ends with the call
}

// A list already shown stays, with the time-out told over it.
TEST_F(StalledBackendTest, QuotationsEndAtTheLimitWithTheTimeOutAndTheirRows)
{
    answerThenStall("cotizaciones", R"([{"id":"q1","folio":7,"cliente_nombre":"Rosa","total":100,
        "moneda":"MXN","creado_en":"2026-03-01T10:00:00Z","vence_en":"2099-03-01T10:00:00Z"}])");
    Sale::Cart cart(clock);
    auto *screen = new Customers::Ui::QuotationsScreen(Customers::QuotationBackend(*backend), clock,
                                                       session(), cart, {}, {});
    frame.navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 1; }));
    ASSERT_EQ(screen->shown().size(), 1u);

    reloadPastTheLimit([screen] { screen->loadQuotations(); });
    EXPECT_TRUE(waitingShown);
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 2; }));
    EXPECT_EQ(frame.notices()->text(), timedOut);
    EXPECT_EQ(screen->shown().size(), 1u);
    EXPECT_TRUE(driver.isShown(u"quotationsList"_s));
    EXPECT_TRUE(waitUntil([&] { return !showsWaiting(); })); // the wait ends with the call
    frame.navigator()->setHome(new QWidget);                 // before the cart goes
}

// The day's book shows its running line while the day is read, and the time-out at the limit.
TEST_F(StalledBackendTest, TheAgendaDayEndsAtTheLimitWithTheTimeOut)
{
    answerThenStall("recursos", "[]");
    Sale::Cart cart(clock);
    auto *screen = new Customers::Ui::AgendaScreen(Customers::AgendaBackend(*backend),
                                                   Customers::CustomerBackend(*backend), session(),
                                                   cart, {}, clock);
    frame.navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return !server.requests().empty() && !showsWaiting(); }));

    reloadPastTheLimit([screen] { screen->loadAgendaDay(); });
    EXPECT_TRUE(waitingShown);
    ASSERT_TRUE(waitUntil([&] { return frame.notices()->text() == timedOut; }));
    EXPECT_TRUE(waitUntil([&] { return !showsWaiting(); }));
    frame.navigator()->setHome(new QWidget); // before the cart goes
}

} // namespace
