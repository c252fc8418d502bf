/*
 * Checks the home shell's decisions: which tabs a session gets and in what order, which tab index
 * stays valid, whether a window gets a rail or a drawer, what the title and the pending chip say,
 * and which lock time-out a business sets. Sessions are built from a role and a configuration in
 * JSON text, so a case needs little more than those two strings. Core::homeTabs turns the
 * registered definitions and the session into a list, which the tests compare by label. The lock
 * test leads one lock through several openings, so its steps depend on their order.
 */
#include "core/session/hometabs.h"

#include "core/session/businesssession.h"
#include "core/session/inactivitylock.h"

#include "sessionfakes.h"
#include "support.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using SessionTests::businessRow;
using SessionTests::sessionOf;
using SessionTests::tabsLikeTheProgram;

namespace {

QStringList labelsOf(const QList<Core::HomeTab> &tabs)
{
    QStringList labels;
    for (const Core::HomeTab &tab : tabs)
        labels.append(tab.label);
    return labels;
}

} // namespace

// Cashiers get five tabs, a manager also Inventario and Reportes, the master account also Ajustes.
// Agenda comes second, and only for a JSON true: the text "true" leaves it out.
TEST(HomeTabs, ChosenByRoleAndModuleInTheShellsOrder)
{
    const struct
    {
        const char *name;
        const char *role;
        // Null where the case gives the row no configuration text.
        const char *configuration;
        QStringList labels;
    } cases[] = {
        {"cashier without agenda",
         "cajero",
         nullptr,
         {u"Vender"_s, u"Catálogo"_s, u"Clientes"_s, u"Caja"_s, u"Cotizaciones"_s}},
        {"service provider, agenda as text",
         "proveedor_servicio",
         R"({"modulos":{"agenda":"true"}})",
         {u"Vender"_s, u"Catálogo"_s, u"Clientes"_s, u"Caja"_s, u"Cotizaciones"_s}},
        {"cashier with agenda",
         "cajero",
         R"({"modulos":{"agenda":true}})",
         {u"Vender"_s, u"Agenda"_s, u"Catálogo"_s, u"Clientes"_s, u"Caja"_s, u"Cotizaciones"_s}},
        {"manager",
         "gerente",
         R"({"modulos":{"menu":true}})",
         {u"Vender"_s, u"Catálogo"_s, u"Inventario"_s, u"Clientes"_s, u"Caja"_s, u"Reportes"_s,
          u"Cotizaciones"_s}},
        {"master account with agenda",
         "admin",
         R"({"modulos":{"agenda":true}})",
         {u"Vender"_s, u"Agenda"_s, u"Catálogo"_s, u"Inventario"_s, u"Clientes"_s, u"Caja"_s,
          u"Reportes"_s, u"Cotizaciones"_s, u"Ajustes"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto tabs =
            Core::homeTabs(tabsLikeTheProgram(), *sessionOf(businessRow(c.role, c.configuration)));
        EXPECT_EQ(labelsOf(tabs), c.labels);
        // An assertion, because at() on an empty list would end the whole test program.
        ASSERT_FALSE(tabs.isEmpty());
        // The index is one constant for all roles, so optional tabs have to be placed without
        // moving the sale tab.
        EXPECT_EQ(tabs.at(Core::SaleTabIndex).key, u"sale"_s);
    }
}

// Tabs of one position keep the order their modules registered them in.
TEST(HomeTabs, TabsOfOnePositionKeepTheirRegistrationOrder)
{
    const auto tab = [](const QString &key) { return Core::HomeTab{key, key, key}; };
    // Sorted by position, a (10) moves ahead of b, while b, c and d share 20 and must come out as
    // registered; this needs a stable sort.
    const QList<Core::HomeTabDefinition> definitions = {
        {tab(u"b"_s), 20}, {tab(u"a"_s), 10}, {tab(u"c"_s), 20}, {tab(u"d"_s), 20}};
    EXPECT_EQ(labelsOf(Core::homeTabs(definitions, *sessionOf(businessRow("cajero")))),
              (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
}

// The settings screen switches the agenda off while "Ajustes" (the last tab) is shown: the list
// loses a tab and the kept index would point past its end.
TEST(HomeTabs, IndexIsKeptAndClampedWhenTheListShrinks)
{
    const auto session = sessionOf(businessRow("admin", R"({"modulos":{"agenda":true}})"));
    // Nine tabs with the agenda, so the kept index is 8. Without it eight remain, and clamping
    // gives 7, again "Ajustes".
    int current = int(Core::homeTabs(tabsLikeTheProgram(), *session).size()) - 1;
    session->replaceConfiguration(Core::Json::parse(R"({"modulos":{"agenda":false}})"));
    const auto tabs = Core::homeTabs(tabsLikeTheProgram(), *session);
    current = Core::clampTabIndex(current, tabs.size());
    EXPECT_EQ(tabs.at(current).label, u"Ajustes"_s);

    const struct
    {
        int current;
        qsizetype count;
        int shown;
    } cases[] = {{0, 5, 0}, {4, 5, 4}, {5, 5, 4}, {8, 7, 6}, {-1, 5, 0}, {3, 0, 0}};
    // An index past the end becomes the last one (8 of 7 gives 6) and a negative one becomes 0. An
    // empty list also gives 0, which is no valid index there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(Core::clampTabIndex(c.current, c.count), c.shown);
    }
}

// Both limits must hold: 720x600 still gets the rail, while 719 wide or 590 high gets the drawer,
// however large the other side is.
TEST(HomeShellLayout, RailOnlyWhenWideAndTallEnough)
{
    const struct
    {
        QSize size;
        Core::HomeNavigation navigation;
    } cases[] = {
        {{720, 600}, Core::HomeNavigation::Rail},   {{1000, 590}, Core::HomeNavigation::Drawer},
        {{719, 900}, Core::HomeNavigation::Drawer}, {{1920, 1080}, Core::HomeNavigation::Rail},
        {{400, 800}, Core::HomeNavigation::Drawer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        EXPECT_EQ(Core::homeNavigationFor(c.size), c.navigation);
    }
}

TEST(HomeShellLayout, TitleAndPendingChip)
{
    const auto session = sessionOf(businessRow("cajero"));
    EXPECT_EQ(Core::homeTitle(*session, u"Caja"_s, Core::HomeNavigation::Rail),
              u"Abarrotes Lupita · Caja"_s);
    EXPECT_EQ(Core::homeTitle(*session, u"Caja"_s, Core::HomeNavigation::Drawer), u"Caja"_s);
    // Zero gives no text at all, so there is no chip saying "0".
    EXPECT_EQ(Core::pendingSalesChipText(0), std::nullopt);
    EXPECT_EQ(Core::pendingSalesChipText(1), u"1 sin sincronizar"_s);
    EXPECT_EQ(Core::pendingSalesChipText(12), u"12 sin sincronizar"_s);
}

// Opening a business sets the lock's time-out from its setting; one without it keeps the earlier
// value.
TEST(HomeShellOpening, AppliesTheBusinessLockTimeout)
{
    TestSupport::FakeClock clock;
    Core::InactivityLock lock(clock);
    Core::applyInactivityTimeout(
        lock, *sessionOf(businessRow("cajero", R"({"bloqueo_inactividad_min":15})")));
    EXPECT_EQ(lock.timeout(), 15min);
    Core::applyInactivityTimeout(lock, *sessionOf(businessRow("cajero")));
    EXPECT_EQ(lock.timeout(), 15min);
    // A number written as text counts as no setting. setTimeoutMinutes without a value would go
    // back to 10 minutes, so such a setting must not reach the lock that way.
    Core::applyInactivityTimeout(
        lock, *sessionOf(businessRow("cajero", R"({"bloqueo_inactividad_min":"20"})")));
    EXPECT_EQ(lock.timeout(), 15min);
    Core::applyInactivityTimeout(
        lock, *sessionOf(businessRow("cajero", R"({"bloqueo_inactividad_min":45})")));
    EXPECT_EQ(lock.timeout(), 30min);
}
