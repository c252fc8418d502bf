#pragma once

#include "e2efixture.h"

#include "core/ui/app/appcontext.h"
#include "entry/wiring.h"
#include "sale/ui/sale/salescreen.h"

namespace E2E {

using namespace Qt::StringLiterals;

// The whole program with every module wired the way the program wires them.
class WholeSaleApp : public AccountsApp
{
protected:
    // Opens the demo store: its sale tab shows with the catalog loaded.
    void openDemoStore()
    {
        ASSERT_NO_FATAL_FAILURE(signInToBusinesses());
        ASSERT_NO_FATAL_FAILURE(openFirstBusiness());
    }

    // From the businesses screen into the first business: its sale tab shows with the catalog
    // loaded.
    void openFirstBusiness()
    {
        driver->click(u"businessRow0"_s);
        ASSERT_TRUE(waitForWidget(u"saleScreen"_s));
        auto *screen = qobject_cast<Sale::SaleScreen *>(driver->tryFind(u"saleScreen"_s));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(
            TestSupport::waitUntil([screen] { return screen->catalog()->size() > 0; }, 15s));
    }

    // Wires the modules, signs in as the demo account and waits for its businesses.
    void signInToBusinesses()
    {
        App::wireModules(run->context());
        ASSERT_TRUE(run->context().tabs.contains(QStringLiteral("sale")));
        signIn(kDemoEmail, kDemoPassword);
        ASSERT_TRUE(waitForHome(Home::Businesses));
        answerRememberOffer(u"rememberNo"_s);
        ASSERT_TRUE(waitForWidget(u"businessRow0"_s));
    }
};

} // namespace E2E
