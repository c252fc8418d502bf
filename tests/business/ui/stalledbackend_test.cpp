// Every read has an end: with the gateway hanging (not down), the reports tab shows its wait at
// once, ends its reload at the client's limit with the translated time-out, and keeps the figures
// it showed.
#include "business/ui/reports/reportsscreen.h"
#include "business/ui/settings/businesssettingsscreen.h"
#include "core/ui/kit/frame/noticebar.h"

#include "stalledbackendfixture.h"

using TestSupport::StalledBackendTest;
using TestSupport::waitUntil;
using namespace std::chrono_literals;

namespace {

TEST_F(StalledBackendTest, TheReportEndsAtTheLimitWithItsFigures)
{
    answerThenStall("inventario", "[]");
    Business::Ui::ReportsScreenServices services;
    services.today = [] { return QDate(2026, 3, 2); };
    auto *screen = new Business::Ui::ReportsScreen(Business::Reports::ReportsBackend(*backend),
                                                   session(), services);
    frame.navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));

    reloadPastTheLimit([screen] { screen->loadReport(); });
    EXPECT_TRUE(waitingShown);
    ASSERT_TRUE(waitUntil([&] { return frame.notices()->text() == timedOut; }));
    EXPECT_TRUE(screen->loaded());
    EXPECT_TRUE(waitUntil([&] { return !showsWaiting(); })); // the wait ends with the call
}

// The settings page shows its wait line at once while the audit read hangs and while the business
// types are read for "Cambiar giro"; both end at the client's limit and take the line away.
TEST_F(StalledBackendTest, TheSettingsPageShowsItsWaitsAndEndsThemAtTheLimit)
{
    const auto lineShown = [this] {
        const auto *line = frame.findChild<QWidget *>(QStringLiteral("settingsWaitLine"));
        return line && line->isVisible();
    };
    stall();
    auto *screen = new Business::Ui::BusinessSettingsScreen(
        Business::BusinessSettingsBackend(*backend), session(), {*backend, store, clock, nullptr});
    frame.navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return !server.requests().empty(); }));
    EXPECT_TRUE(waitUntil(lineShown, 300ms));
    clock.advance(limit);
    EXPECT_TRUE(waitUntil([&] { return frame.notices()->text() == timedOut; }));
    EXPECT_TRUE(waitUntil([&] { return !lineShown(); }));

    const std::size_t asked = server.requests().size();
    ASSERT_TRUE(driver.click(QStringLiteral("changeBusinessType")));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() > asked; }));
    EXPECT_TRUE(waitUntil(lineShown, 300ms));
    clock.advance(limit);
    EXPECT_TRUE(waitUntil([&] { return !lineShown(); }));
}

} // namespace
