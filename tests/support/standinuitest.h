#pragma once

#include "core/backend/backend.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/noticebar.h"

#include "fakeclock.h"
#include "support.h"
#include "testdatabase.h"
#include "uitest.h"

#include "gateway/gateway.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace TestSupport {

// The stand-in's demo business, as its SQL seeds it.
inline const char *const kDemoTenant = "d0000000-0000-4000-8000-0000000000a1";
inline const char *const kDemoBranch = "d0000000-0000-4000-8000-0000000000b1";
inline const char *const kDemoRegister = "d0000000-0000-4000-8000-0000000000c1";

// A shown main frame and a client of the stand-in on its own database, ready to sign in to the demo
// business (the test links the stand-in's library).
class StandInUiTest : public UiTest
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        UiTest::SetUp();
        db = std::make_unique<TestDatabase>();
        StandIn::GatewayOptions options;
        options.conninfo = QString::fromStdString(db->conninfo());
        options.dataFolder = dir.filePath(QStringLiteral("gateway"));
        gateway = std::make_unique<StandIn::Gateway>(options);
        ASSERT_NE(gateway->listen(), 0);
        store = std::make_unique<Core::LocalStore>(dir.filePath(QStringLiteral("store.json")));
        runTask(store->load());
        Backend::BackendOptions client;
        client.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{QUrl(gateway->baseUrl()), gateway->anonKey()}, *store, clock,
            nullptr, client);
    }

    // The screens go first; then the stand-in, so requests still open fail at once and their
    // callers end while the client still exists.
    void TearDown() override
    {
        UiTest::TearDown();
        gateway.reset();
        if (backend && backend->requestsInFlight() > 0) {
            EXPECT_TRUE(waitUntil([&] { return backend->requestsInFlight() == 0; }));
        }
        spin(std::chrono::milliseconds(20));
        backend.reset();
    }

    // Signs in as the demo business's master account, or as a new member of it with `role`, and
    // makes the business session (at `registerId` when given).
    void signInAs(const char *role, std::optional<QString> registerId = std::nullopt)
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
        runTask(backend->auth().signInWithPassword(email, password));
        const Core::Json businesses = runTask(backend->rpc(QStringLiteral("mis_negocios")));
        ASSERT_EQ(businesses.size(), 1u);
        session = std::make_shared<Core::BusinessSession>(
            businesses[0], QString::fromLatin1(kDemoBranch), std::move(registerId));
    }

    QString notice() const
    {
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<StandIn::Gateway> gateway;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Core::LocalStore> store;
    std::unique_ptr<Backend::BackendClient> backend;
    Core::SharedBusinessSession session;
};

} // namespace TestSupport
