#include "wholesalefixture.h"

#include "core/ui/shell/homeshell.h"

#include "shots.h"

using namespace E2E;
using TestSupport::saveShot;

namespace {

using WholeProgramShots = WholeSaleApp;

// Writes PNGs of the businesses screen and of every tab of the demo store's home shell, as the
// wired program shows them, when VENDALIA_SHOTS_DIR is set.
TEST_F(WholeProgramShots, WhenAskedSavesEveryTab)
{
    if (qEnvironmentVariableIsEmpty("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    host->resize(1400, 900);
    ASSERT_NO_FATAL_FAILURE(signInToBusinesses());
    TestSupport::spin(300ms);
    saveShot(*host, u"program-businesses"_s);
    ASSERT_NO_FATAL_FAILURE(openFirstBusiness());
    auto *shell = host->findChild<Core::Ui::HomeShell *>();
    ASSERT_NE(shell, nullptr);
    const QList<Core::HomeTab> tabs = shell->tabs();
    for (int i = 0; i < tabs.size(); ++i) {
        shell->selectTab(i);
        TestSupport::spin(2s); // the tab's first load
        saveShot(*host, u"program-tab-%1-%2"_s.arg(i).arg(tabs.at(i).label));
    }
}

} // namespace
