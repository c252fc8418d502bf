// The "Vender" tab of the whole program against the stand-in's demo store.
#include "e2efixture.h"

#include "core/ui/shell/homeshell.h"
#include "sale/cart/cart.h"
#include "sale/ui/sale/salecatalogpane.h"
#include "sale/ui/sale/salescreen.h"
#include "sale/ui/sale/saletabfactory.h"

#include "dialoganswers.h"

#include <QListView>

using namespace E2E;
using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// Adds the way from sign-in to a loaded sale tab, which a test takes first.
class SaleScreenStandIn : public AccountsApp
{
protected:
    // Signs in as the demo account and opens the demo store at its one register: the sale tab
    // shows.
    Sale::SaleScreen *openDemoStore()
    {
        // Registered before signing in, so the tab is there when the store's home is built.
        run->context().tabs.add({{u"sale"_s, u"Vender"_s, u"point_of_sale"_s}, 10},
                                Sale::saleTabFactory(run->context()));
        signIn(kDemoEmail, kDemoPassword);
        EXPECT_TRUE(waitForHome(Home::Businesses));
        answerRememberOffer(u"rememberNo"_s);
        EXPECT_TRUE(waitForWidget(u"businessRow0"_s));
        driver->click(u"businessRow0"_s);
        EXPECT_TRUE(waitForWidget(u"saleScreen"_s));
        auto *screen = qobject_cast<Sale::SaleScreen *>(driver->tryFind(u"saleScreen"_s));
        // The helper returns a value, which rules out the ASSERT macros, so a missing screen comes
        // back as null and the caller checks it.
        if (screen) {
            // The screen can show before its catalog has loaded, and a search made then would find
            // no product.
            EXPECT_TRUE(waitUntil([screen] { return screen->catalog()->size() > 0; }, 15s));
        }
        return screen;
    }
};

TEST_F(SaleScreenStandIn, DemoCatalogLoadsAndAScanAndAWeighedTileMakeTheTicket)
{
    Sale::SaleScreen *screen = openDemoStore();
    ASSERT_NE(screen, nullptr);
    const Sale::SharedSellableCatalog catalog = screen->catalog();
    const int water = catalog->firstWithCode(u"7500000000028"_s);
    // A negative index would mean the code was not found, so at() is reached only past this check.
    ASSERT_GE(water, 0);
    EXPECT_EQ(catalog->at(water).name, u"Agua natural 1 L"_s);
    EXPECT_GT(screen->catalogPane()->shownCount(), 10);

    // A scan is played as the code typed into the search field and ended with Return.
    driver->type(u"saleSearchField"_s, u"7500000000028"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"lineTitle0"_s) != nullptr; }));
    EXPECT_EQ(driver->text(u"lineTitle0"_s), u"Agua natural 1 L"_s);

    // A product sold by the kilo found by name, weighed by the amount to charge.
    TestSupport::DialogAnswers answers;
    // Prepared before the search, as Return there opens the weighing form. The quantity stays
    // blank and the amount decides the weight: 80 / 160.00 per kilo is 0.500 kg.
    answers.submitForm(
        {{u"Cantidad en kg (ej. 0.750)"_s, QString()}, {u"o importe a cobrar ($)"_s, u"80"_s}});
    driver->type(u"saleSearchField"_s, u"queso fresco"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"lineTitle1"_s) != nullptr; }));
    EXPECT_EQ(driver->text(u"lineTitle1"_s), u"Queso fresco"_s);
    EXPECT_TRUE(driver->text(u"lineSubtitle1"_s).startsWith(u"0.500 kg × $160.00/kg"_s));
    EXPECT_TRUE(driver->find(u"chargeButton"_s)->isEnabled());
}

} // namespace
