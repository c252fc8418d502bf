#pragma once

#include "catalog/ui/promotions/promotionsscreen.h"
#include "core/backend/backend.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/platform/urlopening.h"

#include "fakeclock.h"
#include "standinuitest.h"
#include "support.h"
#include "testdatabase.h"

#include "gateway/gateway.h"

#include <QListView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace PromotionsTests {

using namespace std::chrono_literals;

using TestSupport::kDemoBranch;
using TestSupport::kDemoTenant;
// Id of the seeded promotion "10% en lácteos".
inline const char *const kDairyPromotion = "d0000000-0000-4000-8000-000000000401";

// Records what would have been opened and answers whether an address can be.
class FakeLauncher final : public Core::Ui::UrlOpening
{
public:
    QCoro::Task<bool> canOpen(QUrl address) override
    {
        asked.append(address.toString());
        co_return appsInstalled;
    }
    bool open(const QUrl &address) override
    {
        // Kept percent-encoded, so a space is recorded as %20 and tests can compare the exact
        // address.
        opened.append(address.toString(QUrl::FullyEncoded));
        return true;
    }
    bool appsInstalled = false;
    QStringList asked;
    QStringList opened;
};

// A shown main frame and a client of the stand-in's demo business, on its own database.
class PromotionsStandIn : public TestSupport::StandInUiTest
{
protected:
    Catalog::Ui::PromotionsScreen *showScreen(Catalog::Ui::PromotionsServices services = {})
    {
        // A launcher set by the test is kept; only a null one is replaced by the recorder.
        if (!services.publish.launcher)
            services.publish.launcher = &launcher;
        auto *screen = new Catalog::Ui::PromotionsScreen(Catalog::PromotionsBackend(*backend),
                                                         Catalog::SocialLinksStore(*store), clock,
                                                         session, std::move(services));
        navigator()->setHome(screen);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return screen->finishedLoads() > 0; }));
        EXPECT_EQ(screen->view()->model()->rowCount(), int(screen->data().promotions.size()));
        return screen;
    }

public:
    // Looks at the top panel only: with the date picker over the editor, the editor counts as not
    // shown. Public because helpers outside the fixture call these through a reference.
    bool dialogShown(const QString &name) const
    {
        return frame->dialogs()->topPanel() && frame->dialogs()->topPanel()->objectName() == name;
    }
    bool waitForDialog(const QString &name) const
    {
        // Gives false when the wait runs out, so callers must check the result.
        return TestSupport::waitUntil([&] { return dialogShown(name); });
    }

protected:
    FakeLauncher launcher;
};

} // namespace PromotionsTests
