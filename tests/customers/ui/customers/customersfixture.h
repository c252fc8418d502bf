#pragma once

#include "core/backend/backend.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/noticebar.h"

#include "dialoganswers.h"
#include "fakeclock.h"
#include "support.h"
#include "testdatabase.h"
#include "uitest.h"

#include "gateway/gateway.h"

#include <QListView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace CustomersTests {

using namespace std::chrono_literals;

inline const char *const kDemoTenant = "d0000000-0000-4000-8000-0000000000a1";
inline const char *const kDemoBranch = "d0000000-0000-4000-8000-0000000000b1";
inline const char *const kDemoRegister = "d0000000-0000-4000-8000-0000000000c1";
inline const char *const kRosa = "d0000000-0000-4000-8000-000000000301";  // limit 1000
inline const char *const kJorge = "d0000000-0000-4000-8000-000000000302"; // limit 0

// The names a customer list shows, in order.
inline QStringList shownNames(const QAbstractItemModel &model)
{
    QStringList names;
    for (int i = 0; i < model.rowCount(); ++i)
        names << model.index(i, 0).data().toString();
    return names;
}

// Clicks the line `row` of a list view as a user would.
inline void clickLine(QListView *list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// A shown main frame and a client signed in to the stand-in's demo business, on its own database.
class CustomersStandIn : public UiTest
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

    // The screens go first; then the stand-in, so requests still open fail at once and their
    // callers end while the client still exists.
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
            businesses[0], QString::fromLatin1(kDemoBranch), QString::fromLatin1(kDemoRegister));
    }

    // Shows `page` as the navigator's home.
    template <typename T>
    T *show(T *page)
    {
        navigator()->setHome(page);
        TestSupport::spin(10ms);
        return page;
    }

    QString notice() const
    {
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }
    std::string balanceOf(const char *id) const
    {
        return db->scalar(std::string("SELECT saldo_credito FROM clientes WHERE id = '") + id +
                          "'");
    }

    QTemporaryDir dir;
    std::unique_ptr<TestSupport::TestDatabase> db;
    std::unique_ptr<StandIn::Gateway> gateway;
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Core::LocalStore> store;
    std::unique_ptr<Backend::BackendClient> backend;
    Core::SharedBusinessSession session;
};

} // namespace CustomersTests
