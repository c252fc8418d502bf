#include "homeshellfixture.h"

#include "shots.h"

using TestSupport::saveShot;

namespace {

// Writes PNGs of the shell with the rail and with the drawer when VENDALIA_SHOTS_DIR is set.
TEST_F(HomeShellTest, WhenAskedSavesTheShellLooks)
{
    if (qEnvironmentVariableIsEmpty("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    runTask(world.store.setTextList(u"outbox:pendientes"_s, {u"{}"_s, u"{}"_s, u"{}"_s}));
    resizeWindow({1180, 760});
    QCursor::setPos(
        frame->mapToGlobal(QPoint(900, 600))); // the pointer rests over the tab, not the rail
    HomeShell *shell = open("admin", R"({"modulos":{"agenda":true}})");
    ASSERT_NE(shell, nullptr);
    destination(shell, u"railDestination"_s, u"Catálogo"_s)->click();
    spin(50ms);
    saveShot(*frame, u"shell-rail"_s);
    resizeWindow({720, 600}); // the lowest wide window: the rail's compact destinations
    spin(50ms);
    saveShot(*frame, u"shell-rail-720x600"_s);

    resizeWindow({420, 820});
    QTest::mouseMove(frame.get(), QPoint(400, 700));
    shell->openDrawer();
    spin(50ms);
    saveShot(*frame, u"shell-drawer"_s);
    shell->findChild<QWidget *>(u"navigationDrawer"_s)->hide();
    spin(20ms);
    saveShot(*frame, u"shell-narrow"_s);
}

} // namespace
