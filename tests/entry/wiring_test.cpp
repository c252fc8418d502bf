// The program's own wiring: the tabs its modules register and what the tabs of one opened business
// share.
#include "entry/wiring.h"

#include "business/ui/expenses/businessexpensestabs.h"
#include "business/ui/team/teammemberspanel.h"
#include "business/ui/team/usersandpermissionsscreen.h"
#include "core/ui/accounts/accountscontext.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/icons/icons.h"
#include "sale/cart/cart.h"

#include "salefixtures.h"
#include "sessionfakes.h"
#include "shellfixture.h"
#include "uitest.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using SessionTests::businessRow;
using SessionTests::sessionOf;
using TestSupport::waitUntil;

namespace {

class ProgramTabs : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        App::wireModules(world.context());
    }

    QWidget *build(const QString &key, Core::Ui::TabContext &context)
    {
        const Core::Ui::TabScreenFactory *factory = world.context().tabs.screenFor(key);
        if (!factory) {
            ADD_FAILURE() << "no screen for " << key.toStdString();
            return nullptr;
        }
        return (*factory)(session, context, {});
    }

    TestSupport::TestApp world{ShellTests::closedPortUrl()};
    Core::SharedBusinessSession session = sessionOf(businessRow("admin"));
    // Kept past the screens, as the shell keeps them.
    Core::Ui::TabContext tabs;
    Core::Ui::TabContext otherBusiness;
};

// A misspelt icon name in a module's tab would leave the tab without its picture.
TEST_F(ProgramTabs, EveryTabNamesAnIconOfTheCatalogue)
{
    const QList<Core::HomeTab> all = world.context().tabs.tabsFor(
        *sessionOf(businessRow("admin", R"({"modulos":{"agenda":true}})")));
    ASSERT_FALSE(all.isEmpty());
    for (const Core::HomeTab &tab : all)
        EXPECT_TRUE(Core::Ui::iconNamed(tab.icon)) << tab.key.toStdString();
}

// Each module registers its own tabs; the shell's order and who sees a tab come from them alone.
TEST_F(ProgramTabs, EachModuleRegistersItsTabsForTheirRolesAndModules)
{
    const struct
    {
        const char *name;
        const char *role;
        const char *configuration;
        QStringList keys;
    } cases[] = {
        {"cashier",
         "cajero",
         nullptr,
         {u"sale"_s, u"catalog"_s, u"customers"_s, u"register"_s, u"quotations"_s}},
        {"cashier with agenda",
         "cajero",
         R"({"modulos":{"agenda":true}})",
         {u"sale"_s, u"agenda"_s, u"catalog"_s, u"customers"_s, u"register"_s, u"quotations"_s}},
        {"manager",
         "gerente",
         nullptr,
         {u"sale"_s, u"catalog"_s, u"equipment"_s, u"customers"_s, u"register"_s, u"reports"_s,
          u"quotations"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList keys;
        for (const Core::HomeTab &tab :
             world.context().tabs.tabsFor(*sessionOf(businessRow(c.role, c.configuration))))
            keys << tab.key;
        EXPECT_EQ(keys, c.keys);
    }

    const QList<Core::HomeTab> all = world.context().tabs.tabsFor(
        *sessionOf(businessRow("admin", R"({"modulos":{"agenda":true}})")));
    const QList<Core::HomeTab> expected = {
        {u"sale"_s, u"Vender"_s, u"point_of_sale"_s},
        {u"agenda"_s, u"Agenda"_s, u"calendar_month"_s},
        {u"catalog"_s, u"Catálogo"_s, u"inventory_2"_s},
        {u"equipment"_s, u"Inventario"_s, u"chair"_s},
        {u"customers"_s, u"Clientes"_s, u"people"_s},
        {u"register"_s, u"Caja"_s, u"account_balance_wallet"_s},
        {u"reports"_s, u"Reportes"_s, u"insights"_s},
        {u"quotations"_s, u"Cotizaciones"_s, u"request_quote"_s},
        {u"settings"_s, u"Ajustes"_s, u"settings"_s},
    };
    EXPECT_EQ(all, expected);
    // Every tab has its screen.
    for (const Core::HomeTab &tab : all) {
        SCOPED_TRACE(tab.key.toStdString());
        EXPECT_NE(world.context().tabs.screenFor(tab.key), nullptr);
    }
}

// The register's cart is one per opened business, whichever of its tabs made it: a quotation
// charged from "Cotizaciones" is in the cart the "Vender" screen charges, and another business has
// its own.
TEST_F(ProgramTabs, TheSaleScreenSellsTheCartTheQuotationsTabFilled)
{
    std::unique_ptr<QWidget> quotations(build(u"quotations"_s, tabs));
    ASSERT_NE(quotations, nullptr);
    Sale::Cart *cart = tabs.find<Sale::Cart>();
    ASSERT_NE(cart, nullptr) << "the quotations tab works on the business's cart";
    Sale::CartLine line = SaleTest::product("water", 12);
    line.description = u"Agua natural 1 L"_s;
    cart->addCartLine(line);

    navigator()->setHome(build(u"sale"_s, tabs));
    ASSERT_TRUE(driver->isShown(u"saleScreen"_s));
    EXPECT_TRUE(waitUntil([&] { return driver->tryFind(u"lineTitle0"_s) != nullptr; }));
    EXPECT_EQ(driver->text(u"lineTitle0"_s), u"Agua natural 1 L"_s);
    EXPECT_EQ(tabs.find<Sale::Cart>(), cart);

    std::unique_ptr<QWidget> otherSale(build(u"sale"_s, otherBusiness));
    ASSERT_NE(otherBusiness.find<Sale::Cart>(), nullptr);
    EXPECT_NE(otherBusiness.find<Sale::Cart>(), cart);
    EXPECT_TRUE(otherBusiness.find<Sale::Cart>()->cartIsEmpty());
}

// The register tab holds the business expenses for the master account and a manager only, and the
// businesses screen gets its "Usuarios y permisos" page from the business module, with one card
// per owned business in the order given, each under its business's name.
TEST_F(ProgramTabs, TheRegisterTabHoldsTheExpensesForManagers)
{
    for (const char *role : {"admin", "gerente", "cajero"}) {
        SCOPED_TRACE(role);
        session = sessionOf(businessRow(role));
        Core::Ui::TabContext context;
        std::unique_ptr<QWidget> registerTab(build(u"register"_s, context));
        ASSERT_NE(registerTab, nullptr);
        EXPECT_EQ(registerTab->findChild<Business::Ui::BusinessExpensesTabs *>() != nullptr,
                  std::string(role) != "cajero");
    }
    const Core::Ui::AccountsContext *lent = world.context().lent.find<Core::Ui::AccountsContext>();
    ASSERT_NE(lent, nullptr);
    ASSERT_TRUE(lent->usersAndPermissions);
    std::unique_ptr<QWidget> users(lent->usersAndPermissions(Core::Json::parse(
        R"([{"tenant_id":"t1","nombre":"Tienda"},{"tenant_id":"t2","nombre":"Barbería"}])")));
    EXPECT_EQ(users->objectName(), u"usersAndPermissionsScreen"_s);
    auto *screen = qobject_cast<Business::Ui::UsersAndPermissionsScreen *>(users.get());
    ASSERT_NE(screen, nullptr);
    QStringList titles;
    for (const Business::Ui::TeamMembersPanel *panel : screen->panels())
        titles << panel->findChild<QLabel *>(u"teamTitle"_s)->text();
    EXPECT_EQ(titles, (QStringList{u"Tienda"_s, u"Barbería"_s}));
}

} // namespace
