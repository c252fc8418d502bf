/*
 * Opens the home shell for a role and a configuration document, then resizes the window, clicks
 * destinations or calls the shell, and checks the widgets, titles and indexes that result. The
 * window size decides between rail and drawer, and with it what the leading button does. Tab
 * screens and the delivery function are put into the application context before the shell opens,
 * because the first screen and the first delivery run belong to opening. Closing and delivery end
 * through the event loop, so the tests wait for them, and they watch objects that may be deleted
 * through weak pointers.
 */
#include "homeshellfixture.h"

#include "core/ui/shell/homeshellservices.h"
#include "core/ui/shell/navigationrail.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

struct TabCase
{
    // Goes into the trace, so that a failure inside the loop names its row.
    const char *name;
    const char *role;
    // The session's configuration document as JSON text. The manager row passes nullptr, and the
    // labels it expects have no Agenda.
    const char *configuration;
    // Compared as a whole list, so a missing, extra or misplaced tab fails the row.
    QStringList labels;
};

// The shell shows exactly the session's tabs, in order, in both the rail and the drawer.
TEST_F(HomeShellTest, ShowsTheTabsOfTheRoleAndModulesInOrder)
{
    const QList<TabCase> cases = {
        {"cashier without agenda",
         "cajero",
         R"({"modulos":{"agenda":false}})",
         {u"Vender"_s, u"Catálogo"_s, u"Clientes"_s, u"Caja"_s, u"Cotizaciones"_s}},
        {"cashier with agenda",
         "cajero",
         R"({"modulos":{"agenda":true}})",
         {u"Vender"_s, u"Agenda"_s, u"Catálogo"_s, u"Clientes"_s, u"Caja"_s, u"Cotizaciones"_s}},
        {"agenda written as text is off",
         "cajero",
         R"({"modulos":{"agenda":"true"}})",
         {u"Vender"_s, u"Catálogo"_s, u"Clientes"_s, u"Caja"_s, u"Cotizaciones"_s}},
        {"manager",
         "gerente",
         nullptr,
         {u"Vender"_s, u"Catálogo"_s, u"Inventario"_s, u"Clientes"_s, u"Caja"_s, u"Reportes"_s,
          u"Cotizaciones"_s}},
        {"master account with agenda",
         "admin",
         R"({"modulos":{"agenda":true}})",
         {u"Vender"_s, u"Agenda"_s, u"Catálogo"_s, u"Inventario"_s, u"Clientes"_s, u"Caja"_s,
          u"Reportes"_s, u"Cotizaciones"_s, u"Ajustes"_s}},
    };
    for (const TabCase &c : cases) {
        SCOPED_TRACE(c.name);
        resizeWindow({1100, 760});
        HomeShell *shell = open(c.role, c.configuration);
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(destinations(shell, u"railDestination"_s), c.labels);

        // 600 is narrower than the 720 the rail needs, so the same open shell now offers its tabs
        // through the drawer.
        resizeWindow({600, 800});
        shell->openDrawer();
        ASSERT_TRUE(shell->drawerOpen());
        EXPECT_EQ(destinations(shell, u"drawerDestination"_s), c.labels);
        EXPECT_EQ(driver->text(u"drawerHeader"_s), u"Abarrotes Lupita"_s);
        EXPECT_TRUE(driver->isShown(u"changeBusinessDestination"_s));

        // The next row opens another shell in the same fixture, so this one has to be closed
        // first; closing finishes in the event loop, hence the wait.
        navigator()->popToFirst();
        ASSERT_TRUE(waitUntil([&] { return *closed; }));
    }
}

// A window size and the look expected at it. The rail needs both room in width and in height:
// 720x600 has it, while 719x900 and 1000x590 each fail on one side alone.
struct SizeCase
{
    QSize size;
    bool rail;
    // UTF-8 text, read with fromUtf8 because of the middle dot. With the rail the title carries
    // the business name before the tab; with the drawer it is the tab alone.
    const char *title;
};

// One shell goes through all the sizes, and the rows alternate between drawer and rail, so each
// step from one row to the next switches the layout of a shell that is already open.
TEST_F(HomeShellTest, RailOnLargeWindowsDrawerOnSmallOnes)
{
    HomeShell *shell = open("cajero");
    ASSERT_NE(shell, nullptr);
    const QList<SizeCase> cases = {
        {{1000, 590}, false, "Vender"}, // too low
        {{720, 600}, true, "Abarrotes Lupita · Vender"},
        {{719, 900}, false, "Vender"}, // too narrow
        {{1280, 800}, true, "Abarrotes Lupita · Vender"},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(u"%1x%2"_s.arg(c.size.width()).arg(c.size.height()).toStdString());
        resizeWindow(c.size);
        EXPECT_EQ(driver->isShown(u"navigationRail"_s), c.rail);
        // The button has two jobs: with the rail it goes back and closes the shell, with the
        // drawer it opens the menu. The icon has to change together with the job.
        EXPECT_EQ(
            driver->find<QToolButton>(u"homeLeadingButton"_s)->property("iconName").toString(),
            c.rail ? u"arrow_back"_s : u"menu"_s);
        EXPECT_EQ(driver->text(u"homeTitle"_s), QString::fromUtf8(c.title));
    }

    // The drawer's menu button opens it; growing the window closes it and shows the rail.
    resizeWindow({600, 800});
    ASSERT_TRUE(driver->click(u"homeLeadingButton"_s));
    EXPECT_TRUE(shell->drawerOpen());
    resizeWindow({1100, 760});
    EXPECT_FALSE(shell->drawerOpen());
    EXPECT_TRUE(driver->isShown(u"navigationRail"_s));
}

// Nine destinations on the lowest wide window: all of them, "Ajustes" included, fit the rail
// without a scroll bar.
TEST_F(HomeShellTest, TheRailFitsAllDestinationsOnTheLowestWideWindow)
{
    resizeWindow({1280, 900});
    HomeShell *shell = open("admin", R"({"modulos":{"agenda":true}})");
    ASSERT_NE(shell, nullptr);
    auto *scroll = driver->find<QScrollArea>(u"navigationRailScroll"_s);
    const auto buttons = shell->findChildren<QAbstractButton *>(u"railDestination"_s);
    ASSERT_EQ(buttons.size(), 9);
    settle();
    EXPECT_FALSE(driver->find<Core::Ui::NavigationRail>(u"navigationRail"_s)
                     ->isCompact()); // room from the start
    // Height of the last destination by window: index 0 for the 600 high window, index 1 for the
    // 900 high one.
    int heights[2] = {};
    for (const QSize size : {QSize(720, 600), QSize(1400, 900)}) {
        SCOPED_TRACE(u"%1x%2"_s.arg(size.width()).arg(size.height()).toStdString());
        resizeWindow(size);
        settle();
        const QRect viewport = scroll->viewport()->rect();
        // Button positions are relative to their own parent, so each is mapped into the viewport
        // before the check; a destination that is partly cut off fails too.
        for (QAbstractButton *b : buttons)
            EXPECT_TRUE(
                viewport.contains(QRect(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size())))
                << b->text().toStdString();
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        heights[size.height() == 900 ? 1 : 0] = buttons.last()->height();
    }
    // Shorter destinations only where they are needed; full size again once there is room.
    EXPECT_LT(heights[0], heights[1]);
}

// What one tab keeps in the shell's context (the register's cart) is what the next tab finds,
// however often the screens are rebuilt, and it goes with the shell.
TEST_F(HomeShellTest, EachTabScreenIsBuiltAfreshAroundTheSameTabContext)
{
    // Stands for what tabs share. Each screen built adds one to the value, so the value tells
    // whether they all got the same object.
    struct Kept
    {
        int value = 0;
    };
    QList<Core::Ui::TabContext *> contexts;
    QMap<QString, int> builds;
    // Weak, so that the test does not keep the object alive itself and can see it go with the
    // shell.
    std::weak_ptr<Kept> kept;
    Core::Ui::HomeShellActions customerActions;
    // Makes a screen factory that records the context it was given, counts its builds by key and
    // touches the shared object.
    auto screen = [&](const QString &key, const QString &name) {
        return [&, key, name](const Core::SharedBusinessSession &s, Core::Ui::TabContext &tabs,
                              Core::Ui::HomeShellActions actions) -> QWidget * {
            EXPECT_EQ(s.get(), session.get());
            contexts << &tabs;
            ++builds[key];
            // The factory runs when the context holds no such object yet. If it ran for a later
            // screen, the count would start again at 1.
            Kept &shared = tabs.obtain<Kept>([&] {
                auto made = std::make_shared<Kept>();
                kept = made;
                return made;
            });
            ++shared.value;
            // Kept so that the test can call the action after the screen is built, as a screen
            // would from a click.
            if (key == u"customers"_s)
                customerActions = actions;
            auto *w = new QLabel(name);
            w->setObjectName(name);
            return w;
        };
    };
    world.app->tabs.setScreen(u"sale"_s, screen(u"sale"_s, u"saleScreen"_s));
    world.app->tabs.setScreen(u"customers"_s, screen(u"customers"_s, u"customersScreen"_s));
    resizeWindow({1100, 760});
    QPointer<HomeShell> shell = open("cajero");
    ASSERT_TRUE(shell);
    EXPECT_TRUE(driver->isShown(u"saleScreen"_s));
    // Becomes null when the widget is deleted, which shows that leaving the tab destroys its
    // screen instead of hiding it.
    QPointer<QWidget> firstSale = shell->currentScreen();

    destination(shell, u"railDestination"_s, u"Clientes"_s)->click();
    EXPECT_TRUE(driver->isShown(u"customersScreen"_s));
    EXPECT_EQ(driver->text(u"homeTitle"_s), u"Abarrotes Lupita · Clientes"_s);
    EXPECT_TRUE(waitUntil([&] { return firstSale.isNull(); }))
        << "the old tab's screen is discarded";

    // A tab without its screen yet shows the plain empty state.
    destination(shell, u"railDestination"_s, u"Caja"_s)->click();
    EXPECT_EQ(driver->text(u"tabEmptyText"_s), u"Esta sección estará disponible pronto."_s);
    EXPECT_EQ(driver->text(u"tabEmptyTitle"_s), u"Caja"_s);

    destination(shell, u"railDestination"_s, u"Clientes"_s)->click();
    // What the agenda and the quotations do after putting lines into the cart.
    ASSERT_TRUE(customerActions.showSaleTab);
    customerActions.showSaleTab();
    ASSERT_TRUE(waitUntil([&] { return shell->currentIndex() == Core::SaleTabIndex; }));
    EXPECT_TRUE(driver->isShown(u"saleScreen"_s));

    // Sale was built at opening and by showSaleTab, customers by the two clicks. Caja has no
    // factory here and adds nothing, so four builds give four contexts and a shared value of 4.
    EXPECT_EQ(builds[u"sale"_s], 2);
    EXPECT_EQ(builds[u"customers"_s], 2);
    ASSERT_EQ(contexts.size(), 4);
    for (Core::Ui::TabContext *context : std::as_const(contexts))
        EXPECT_EQ(context, &shell->tabContext());
    ASSERT_FALSE(kept.expired());
    EXPECT_EQ(kept.lock()->value, 4) << "one object for every screen of the opened business";

    ASSERT_TRUE(driver->click(u"homeLeadingButton"_s));
    ASSERT_TRUE(waitUntil([&] { return *closed && shell.isNull(); }));
    EXPECT_TRUE(kept.expired()) << "what the tabs shared goes with the shell";
}

// A run whose modules registered no tab still opens the shell (its frame, no screen).
TEST_F(HomeShellTest, OpensWithoutAnyRegisteredTab)
{
    // Has to come before opening. The index has no tab to point at then, and the shell must cope
    // with that.
    world.app->tabs = {};
    resizeWindow({1100, 760});
    HomeShell *shell = open("cajero");
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->tabs().isEmpty());
    EXPECT_EQ(shell->currentScreen(), nullptr);
}

// The tab shown before the agenda goes and the one expected after it.
struct ClampCase
{
    const char *name;
    const char *role;
    QString shownBefore;
    QString shownAfter;
};

// The agenda is switched off in the settings while the shell is open; the next redraw (the queue's
// delivery redraws every 30 seconds) follows the new document.
TEST_F(HomeShellTest, ModuleSwitchedOffKeepsTheIndexAndNeverPointsPastTheLastTab)
{
    // With the agenda, admin has nine tabs and Ajustes is at 8; eight remain, so min(8, 7) = 7,
    // again Ajustes. For gerente Catálogo is at 2 behind Vender and Agenda; index 2 stays valid
    // without Agenda and now means Inventario.
    const QList<ClampCase> cases = {
        {"the last tab stays the last", "admin", u"Ajustes"_s, u"Ajustes"_s},
        {"a middle tab keeps its index", "gerente", u"Catálogo"_s, u"Inventario"_s},
    };
    resizeWindow({1100, 760});
    for (const ClampCase &c : cases) {
        SCOPED_TRACE(c.name);
        HomeShell *shell = open(c.role, R"({"modulos":{"agenda":true},"cobro":{"efectivo":true}})");
        ASSERT_NE(shell, nullptr);
        destination(shell, u"railDestination"_s, c.shownBefore)->click();
        const int before = shell->currentIndex();

        // Replaces the whole document, not just the agenda's entry; the delivery on the next line
        // brings the redraw that reads it.
        session->replaceConfiguration(Core::Json::parse(R"({"modulos":{"agenda":false}})"));
        runTask(shell->deliverOfflineQueue());

        EXPECT_FALSE(destinations(shell, u"railDestination"_s).contains(u"Agenda"_s));
        EXPECT_EQ(shell->currentIndex(), std::min<int>(before, int(shell->tabs().size()) - 1));
        EXPECT_EQ(shell->tabs().at(shell->currentIndex()).label, c.shownAfter);
        EXPECT_EQ(driver->text(u"homeTitle"_s), u"Abarrotes Lupita · "_s + c.shownAfter);
        EXPECT_EQ(driver->text(u"tabEmptyTitle"_s), c.shownAfter);

        navigator()->popToFirst();
        ASSERT_TRUE(waitUntil([&] { return *closed; }));
    }
}

TEST_F(HomeShellTest, DeliversTheQueueAtOpeningOneRunAtATimeAndShowsWhatWaits)
{
    // Holds each run open until releaseAll, so the test decides when a delivery ends.
    ScriptedDelivery delivery;
    world.app->lent.obtain<Core::Ui::HomeShellServices>().deliverOfflineQueue = delivery.function();
    resizeWindow({1100, 760});
    // The 7.9 minutes are cut to whole minutes, not rounded, which gives the 7 expected below.
    HomeShell *shell = open("cajero", R"({"bloqueo_inactividad_min":7.9})");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(world.lock->timeout(), 7min) << "the business's lock time-out applies at opening";
    EXPECT_EQ(delivery.runs, 1);
    EXPECT_FALSE(driver->isShown(u"pendingSalesChip"_s));

    shell->deliverOfflineQueue(); // the timer fires while the first run is still under way
    EXPECT_EQ(delivery.runs, 1);

    // Written while the first run is still held, so the chip can show 2 only if the count is read
    // again when the run ends.
    runTask(world.store.setTextList(u"outbox:pendientes"_s, {u"{}"_s, u"{}"_s}));
    delivery.releaseAll();
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"pendingSalesChip"_s); }));
    EXPECT_EQ(driver->text(u"pendingSalesChipText"_s), u"2 sin sincronizar"_s);

    shell->deliverOfflineQueue();
    EXPECT_EQ(delivery.runs, 2) << "the flag is reset after a run";
    runTask(world.store.setTextList(u"outbox:pendientes"_s, {u"{}"_s}));
    delivery.releaseAll();
    ASSERT_TRUE(waitUntil(
        [&] { return driver->text(u"pendingSalesChipText"_s) == u"1 sin sincronizar"_s; }));

    // The sale screen's refresh after a checkout.
    runTask(world.store.remove(u"outbox:pendientes"_s));
    // Updates the chip at once and without a delivery run, so no wait is needed before the check.
    shell->refreshPendingCount();
    EXPECT_FALSE(driver->isShown(u"pendingSalesChip"_s));
}

// The back action closes the shell while a delivery is under way; the late end of that run must not
// touch the deleted shell (ASan flags it).
TEST_F(HomeShellTest, BackClosesTheShellAndALateDeliveryTouchesNothing)
{
    ScriptedDelivery delivery;
    world.app->lent.obtain<Core::Ui::HomeShellServices>().deliverOfflineQueue = delivery.function();
    resizeWindow({1100, 760});
    QPointer<HomeShell> shell = open("cajero");
    ASSERT_TRUE(shell);

    ASSERT_TRUE(driver->click(u"homeLeadingButton"_s));
    ASSERT_TRUE(waitUntil([&] { return *closed && shell.isNull(); }));
    // The held run ends only now, after the shell is gone; settling lets whatever follows its end
    // run within this test.
    delivery.releaseAll();
    settle();
    EXPECT_EQ(delivery.runs, 1);
}

// Goes through the ways out of the drawer: choosing a destination, Escape, and changing the
// business, which also closes the shell.
TEST_F(HomeShellTest, ChangingBusinessFromTheDrawerClosesTheShell)
{
    world.app->tabs.setScreen(u"customers"_s,
                              [](const Core::SharedBusinessSession &, Core::Ui::TabContext &,
                                 Core::Ui::HomeShellActions) -> QWidget * {
                                  auto *w = new QLabel(u"clientes"_s);
                                  w->setObjectName(u"customersScreen"_s);
                                  return w;
                              });
    resizeWindow({600, 800});
    HomeShell *shell = open("cajero");
    ASSERT_NE(shell, nullptr);

    ASSERT_TRUE(driver->click(u"homeLeadingButton"_s));
    destination(shell, u"drawerDestination"_s, u"Clientes"_s)->click();
    EXPECT_FALSE(shell->drawerOpen()) << "choosing a destination closes the drawer first";
    EXPECT_TRUE(driver->isShown(u"customersScreen"_s));
    EXPECT_EQ(driver->text(u"homeTitle"_s), u"Clientes"_s);

    ASSERT_TRUE(driver->click(u"homeLeadingButton"_s));
    // The key goes to whichever widget has the focus, so the open drawer has to react to Escape
    // from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(shell->drawerOpen());

    ASSERT_TRUE(driver->click(u"homeLeadingButton"_s));
    ASSERT_TRUE(driver->click(u"changeBusinessDestination"_s));
    EXPECT_TRUE(waitUntil([&] { return *closed; }));
    // Nothing is left above the navigator's first page, so changing the business leads back to it.
    EXPECT_EQ(navigator()->pushedCount(), 0);
}

} // namespace
