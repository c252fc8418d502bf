// Every read has an end: with the gateway hanging (not down), the reports tab shows its wait at
// once, ends its reload at the client's limit with the translated time-out, and keeps the figures
// it showed.
#include "business/ui/reports/reportsscreen.h"
#include "core/ui/kit/frame/noticebar.h"

#include "stalledbackendfixture.h"

using TestSupport::StalledBackendTest;
using TestSupport::waitUntil;

namespace {

TEST_F(StalledBackendTest, TheReportEndsAtTheLimitWithItsFigures)
{
    answerThenStall("inventario", "[]");
    Business::Ui::ReportsScreenServices services;
    services.today = [] { return QDate(2026, 3, 2); };
    auto *screen = new Business::Ui::ReportsScreen(*backend, session(), services);
    frame.navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));

    reloadPastTheLimit([screen] { screen->loadReport(); });
    EXPECT_TRUE(waitingShown);
    ASSERT_TRUE(waitUntil([&] { return frame.notices()->text() == timedOut; }));
    EXPECT_TRUE(screen->loaded());
    EXPECT_TRUE(waitUntil([&] { return !showsWaiting(); })); // the wait ends with the call
}

} // namespace
