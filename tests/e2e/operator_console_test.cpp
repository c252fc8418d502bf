// The service operator's console in the whole program against the stand-in: reached from the
// launch address's "admin" and from the businesses screen, it lists, switches off and opens a
// business, and comes back to its list.
#include "e2efixture.h"

#include "business/ui/operator/consolebusinessdelegate.h"
#include "business/ui/operator/consolebusinessmodel.h"
#include "business/ui/operator/operatorconsole.h"
#include "core/ui/shell/homeshell.h"
#include "entry/wiring.h"

#include <QListView>

using namespace E2E;
using namespace Qt::StringLiterals;
using Business::Ui::ConsoleBusinessDelegate;
using Business::Ui::OperatorConsole;
using TestSupport::waitUntil;

namespace {

class OperatorConsoleApp : public AccountsApp
{
protected:
    void SetUp() override
    {
        wireContext = [](Core::Ui::AppContext &app) { App::wireModules(app); };
        AccountsApp::SetUp();
    }
    void signInAsOperator()
    {
        signIn(u"operador@vendalia.local"_s, kDemoPassword);
        ASSERT_TRUE(waitForHome(Home::Businesses));
        answerRememberOffer(u"rememberNo"_s);
    }
    OperatorConsole *console() const
    {
        return qobject_cast<OperatorConsole *>(navigator()->currentPage());
    }
    Core::Ui::HomeShell *shell() const
    {
        return qobject_cast<Core::Ui::HomeShell *>(navigator()->currentPage());
    }
    // Waits for the console's first list, then clicks the first entry where `where` says.
    void clickFirstBusiness(QRect (*where)(const QRect &))
    {
        ASSERT_TRUE(waitUntil([&] { return console() != nullptr; }, 10s));
        list = console()->businessList();
        ASSERT_TRUE(waitUntil([&] { return list->model().rowCount() == 1; }, 10s));
        const QRect rect = list->view()->visualRect(list->model().index(0, 0));
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, where(rect).center());
    }
    // The console's list, once clickFirstBusiness() found it.
    Business::Ui::ConsoleBusinessList *list = nullptr;
};

TEST_F(OperatorConsoleApp, TheAdminAddressOpensTheConsoleAndABusinessOpensAsItsMasterAccount)
{
    restart(Core::Ui::readLaunchOptions({u"tillora"_s, u"--admin"_s}, {}));
    signInAsOperator();
    clickFirstBusiness(&ConsoleBusinessDelegate::openButtonRect);

    // The demo business has one register: straight to its home shell, with the master's tabs.
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }, 10s));
    EXPECT_EQ(Core::tenantId(*shell()->session()), QString::fromLatin1(kDemoTenant));
    EXPECT_EQ(shell()->session()->registerId(), u"d0000000-0000-4000-8000-0000000000c1"_s);
    QStringList keys;
    for (const Core::HomeTab &tab : shell()->tabs())
        keys << tab.key;
    EXPECT_TRUE(keys.contains(u"settings"_s)) << keys.join(u',').toStdString();

    // Back in the console, the list is read again.
    const int loads = list->completedLoads();
    navigator()->pop();
    ASSERT_TRUE(waitUntil([&] { return console() != nullptr; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return list->completedLoads() == loads + 1; }, 10s));
}

TEST_F(OperatorConsoleApp, TheBusinessesScreenLeadsTheOperatorToTheConsoleAndBack)
{
    signInAsOperator();
    ASSERT_TRUE(waitForWidget(u"operatorConsoleButton"_s));
    EXPECT_EQ(navigator()->pushedCount(), 0) << "the console opened without being asked";
    driver->click(u"operatorConsoleButton"_s);
    clickFirstBusiness(&ConsoleBusinessDelegate::switchRect);
    EXPECT_TRUE(waitForNotice(u"Negocio dado de baja"_s));
    ASSERT_TRUE(waitUntil(
        [&] {
            return !list->model()
                        .index(0, 0)
                        .data(Business::Ui::ConsoleBusinessModel::ActiveRole)
                        .toBool();
        },
        10s));
    EXPECT_EQ(db->scalar("SELECT activo FROM public.tenants"), "f");

    driver->click(u"consoleBack"_s);
    ASSERT_TRUE(waitUntil([&] { return navigator()->pushedCount() == 0; }, 10s));
}

} // namespace
