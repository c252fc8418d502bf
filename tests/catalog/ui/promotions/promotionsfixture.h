#pragma once

#include "catalog/social/addresslauncher.h"
#include "catalog/ui/promotions/promotionsscreen.h"
#include "core/backend/backend.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/ui/kit/dialogs/dialoglayer.h"
#include "core/ui/kit/frame/noticebar.h"

#include "fakeclock.h"
#include "support.h"
#include "testdatabase.h"
#include "uitest.h"

#include "gateway/gateway.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace PromotionsTests {

using namespace std::chrono_literals;

inline const char *const kDemoTenant = "d0000000-0000-4000-8000-0000000000a1";
inline const char *const kDemoBranch = "d0000000-0000-4000-8000-0000000000b1";
inline const char *const kDairyPromotion = "d0000000-0000-4000-8000-000000000401";

// Records what would have been opened and answers whether an address can be.
class FakeLauncher final : public Catalog::AddressLauncher
{
public:
    QCoro::Task<bool> canOpen(QUrl address) override
    {
        asked.append(address.toString());
        co_return appsInstalled;
    }
    bool open(const QUrl &address) override
    {
        opened.append(address.toString(QUrl::FullyEncoded));
        return true;
    }
    bool appsInstalled = false;
    QStringList asked;
    QStringList opened;
};

// A shown main frame and a client signed in to the stand-in's demo business, on its own database.
class PromotionsStandIn : public UiTest
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        UiTest::SetUp();
        db = std::make_unique<TestSupport::TestDatabase>();
        gateway = std::make_unique<StandIn::Gateway>(StandIn::GatewayOptions{
            QString::fromStdString(db->conninfo()), dir.filePath(QStringLiteral("gateway"))});
        ASSERT_NE(gateway->listen(), 0);
        store = std::make_unique<Core::LocalStore>(dir.filePath(QStringLiteral("store.json")));
        TestSupport::runTask(store->load());
        Backend::BackendOptions options;
        options.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{QUrl(gateway->baseUrl()), gateway->anonKey()}, *store, clock,
            nullptr, options);
    }

    void TearDown() override
    {
        UiTest::TearDown();
        gateway.reset();
        if (backend && backend->requestsInFlight() > 0)
            EXPECT_TRUE(TestSupport::waitUntil([&] { return backend->requestsInFlight() == 0; }));
        TestSupport::spin(20ms);
        backend.reset();
    }

    // Signs in as the demo business's master account, or as a new member of it with `role`.
    void signInAs(const char *role)
    {
        QString email = QStringLiteral("demo@vendalia.local");
        QString password = QStringLiteral("Demo12345678");
        if (std::string(role) != "admin") {
            email = QStringLiteral("%1@vendalia.local").arg(QString::fromLatin1(role));
            password = QStringLiteral("Equipo123456");
            db->exec(
                "INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at) VALUES "
                "('e0000000-0000-4000-8000-000000000009', '" +
                email.toStdString() +
                "', crypt('Equipo123456', gen_salt('bf', 4)), now());"
                "INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol) VALUES ('" +
                std::string(kDemoTenant) + "', 'e0000000-0000-4000-8000-000000000009', '" + role +
                "')");
        }
        TestSupport::runTask(backend->auth().signInWithPassword(email, password));
        const Core::Json businesses =
            TestSupport::runTask(backend->rpc(QStringLiteral("mis_negocios")));
        ASSERT_EQ(businesses.size(), 1u);
        session = std::make_shared<Core::BusinessSession>(
            businesses[0], QString::fromLatin1(kDemoBranch), std::nullopt);
    }

    Catalog::Ui::PromotionsScreen *showScreen(Catalog::Ui::PromotionsServices services = {})
    {
        if (!services.publish.launcher)
            services.publish.launcher = &launcher;
        auto *screen = new Catalog::Ui::PromotionsScreen(*backend, *store, clock, session,
                                                         std::move(services));
        navigator()->setHome(screen);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return screen->finishedLoads() > 0; }));
        // The rows are laid out on the next turn of the event loop.
        EXPECT_TRUE(TestSupport::waitUntil([&] {
            return screen->data().promotions.empty() ||
                   driver->isShown(QStringLiteral("promotionRow0"));
        }));
        return screen;
    }

public:
    bool dialogShown(const QString &name) const
    {
        return frame->dialogs()->topPanel() && frame->dialogs()->topPanel()->objectName() == name;
    }
    bool waitForDialog(const QString &name) const
    {
        return TestSupport::waitUntil([&] { return dialogShown(name); });
    }

protected:
    QString notice() const
    {
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<TestSupport::TestDatabase> db;
    std::unique_ptr<StandIn::Gateway> gateway;
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Core::LocalStore> store;
    std::unique_ptr<Backend::BackendClient> backend;
    Core::SharedBusinessSession session;
    FakeLauncher launcher;
};

} // namespace PromotionsTests
