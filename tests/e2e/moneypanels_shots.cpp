/*
 * Photographs the businesses screen and its money panels for an owner of two businesses, once in
 * the light scheme and once in the dark. The fixture sets the scheme and the module wiring before
 * the base SetUp, the test seeds sales and expenses straight into the database before signing in,
 * and a short spin lets the layout settle ahead of each picture. The pictures are saved, not
 * compared.
 */
#include "e2efixture.h"

#include "core/ui/kit/theme/theme.h"
#include "entry/wiring.h"

#include "moneyfixture.h"
#include "shots.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace E2E;
using namespace Qt::StringLiterals;
using TestSupport::saveShot;

namespace {

class MoneyPanelShots : public AccountsApp, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // googletest still runs TearDown after a skip in SetUp, so the base TearDown is then
        // called without its SetUp.
        if (qEnvironmentVariableIsEmpty("VENDALIA_SHOTS_DIR")) {
            GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
        }
        Core::Ui::setColorSchemeOverride(GetParam());
        wireContext = [](Core::Ui::AppContext &app) { App::wireModules(app); };
        AccountsApp::SetUp();
    }
    void TearDown() override
    {
        AccountsApp::TearDown();
        // The override outlives the fixture, so it is cleared for the tests that follow.
        Core::Ui::setColorSchemeOverride(std::nullopt);
    }
};

// Writes PNGs of "Mis negocios" of an owner of two businesses with this month's sales and
// expenses and those of the months before, on a wide and a small window, when VENDALIA_SHOTS_DIR
// is set.
TEST_P(MoneyPanelShots, WhenAskedSavesTheBusinessesWithTheirMoney)
{
    using namespace TestSupport;
    addOtherBusiness(*db, "admin");
    // Days 0, 35 and 70 lie further apart than the longest month, so they fall in three different
    // months. The integer divisions vary the figures: 12 + days / 10 gives 12, 15, 19 and 22.
    for (int days : {0, 35, 70, 100}) {
        addSales(*db, kDemoTenant, kDemoBranch, 12 + days / 10, 84.5, days);
        addSales(*db, kOtherTenant, kOtherBranch, 5 + days / 20, 42, days);
        addDayExpense(*db, kDemoTenant, 310 + days * 3, days);
        addDayExpense(*db, kOtherTenant, 260 + days * 9, days);
    }
    // The rent starts on the first day of the month two months back: a run on 15 May gives 1
    // March.
    db->exec("INSERT INTO public.gastos_mensuales (tenant_id, concepto, monto, desde) VALUES ('" +
             std::string(kOtherTenant) +
             "', 'Renta', 900, (date_trunc('month', now()) - interval '2 months')::date)");
    signIn(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(waitForHome(Home::Businesses));
    answerRememberOffer(u"rememberNo"_s);
    ASSERT_TRUE(waitForWidget(u"businessRow1"_s));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        QWidget *panel = driver->tryFind(u"balancePanel"_s);
        return panel && panel->isVisible() && driver->tryFind(u"donutChartCard"_s);
    }));
    for (const QSize size : {QSize(1400, 900), QSize(720, 600)}) {
        host->resize(size);
        TestSupport::spin(400ms);
        const QString scheme = GetParam() ? u"-dark"_s : u"-light"_s;
        saveShot(*host, u"businesses-money-%1%2"_s.arg(size.width()).arg(scheme));
        // The months, further down on a small window.
        auto *list = qobject_cast<QScrollArea *>(driver->tryFind(u"businessesList"_s));
        ASSERT_NE(list, nullptr);
        list->ensureWidgetVisible(driver->tryFind(u"monthlyNetPanel"_s), 0, 0);
        TestSupport::spin(200ms);
        saveShot(*host, u"businesses-money-%1-months%2"_s.arg(size.width()).arg(scheme));
        // Back to the top, or the next size's first picture would start at the months.
        list->verticalScrollBar()->setValue(0);
    }
    // The year before, every month of it past.
    host->resize(1400, 900);
    driver->click(u"previousYear"_s);
    TestSupport::spin(600ms);
    saveShot(*host,
             u"businesses-money-1400-year-before%1"_s.arg(GetParam() ? u"-dark"_s : u"-light"_s));
}

INSTANTIATE_TEST_SUITE_P(, MoneyPanelShots, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
