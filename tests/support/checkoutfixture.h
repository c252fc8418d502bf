#pragma once

// A shown main frame with the run's objects a checkout needs: a loaded store in its own folder, a
// fake clock, a backend client over a scripted server, the application context, the offline queue
// and a sale screen stand-in (a widget of the frame and a fake CheckoutHost over it).

#include "core/backend/backend.h"
#include "core/session/businesssession.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/theme/theme.h"
#include "sale/cart/cart.h"
#include "sale/checkout/checkouthost.h"
#include "sale/outbox/offlinesalequeue.h"

#include "fakeclock.h"
#include "salefixtures.h"
#include "scriptedserver.h"
#include "support.h"
#include "widgetdriver.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace CheckoutTests {

using namespace std::chrono_literals;

// The sale screen as the checkout sees it, recording what was asked of it.
class FakeHost final : public Sale::CheckoutHost
{
public:
    FakeHost(Sale::Cart *cart, QWidget *widget) : m_cart(cart), m_widget(widget) {}

    QPointer<Sale::Cart> cart() const override { return m_cart; }
    QWidget *hostWidget() const override { return m_widget; }
    bool stillShown() const override { return shown && m_widget; }
    void refreshPendingCount() override { ++pendingRefreshes; }
    void reloadCatalog() override { ++catalogReloads; }
    void focusScanField() override { ++focusRequests; }

    bool shown = true;
    int pendingRefreshes = 0;
    int catalogReloads = 0;
    int focusRequests = 0;

private:
    // Guarded pointers, because the fixture owns the cart and the frame owns the widget; the host
    // is shared and may outlive either.
    QPointer<Sale::Cart> m_cart;
    QPointer<QWidget> m_widget;
};

// Makes a session from a membership row. The configuration is JSON text, and malformed text throws
// from parse.
inline Core::SharedBusinessSession businessSession(const char *configuration = R"({})",
                                                   const char *role = "admin")
{
    Core::Json row = {{"tenant_id", "t1"}, {"nombre", "Abarrotes Lupita"}, {"rol", role}};
    row["configuracion"] = Core::Json::parse(configuration);
    return std::make_shared<Core::BusinessSession>(row, QStringLiteral("s1"), QStringLiteral("r1"));
}

class CheckoutUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core::Ui::installTheme();
        store =
            std::make_unique<Core::LocalStore>(dir.filePath(QStringLiteral("device/store.json")));
        TestSupport::runTask(store->load());
        lock = std::make_unique<Core::InactivityLock>(clock);
        Backend::BackendOptions options;
        options.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{server.url(), QStringLiteral("anon-key"), callLimit}, *store,
            clock, nullptr, options);
        app = std::make_unique<Core::Ui::AppContext>(
            Core::Ui::AppContext{clock, *store, *backend, passwordChange, *lock, false, {}, {}});
        queue = std::make_unique<Sale::OfflineSaleQueue>(*store, *backend, clock);

        frame = std::make_unique<Core::Ui::MainFrame>();
        frame->resize(1000, 760);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        screen = new QWidget;
        screen->setObjectName(QStringLiteral("saleScreen"));
        frame->navigator()->push(screen);
        cart = std::make_unique<Sale::Cart>(clock);
        host = std::make_shared<FakeHost>(cart.get(), screen);
        driver = std::make_unique<TestSupport::WidgetDriver>(frame.get());
    }

    // Widgets first; requests still open fail once the server goes, while their callers' objects
    // exist.
    void TearDown() override
    {
        driver.reset();
        frame.reset();
        server.close();
        TestSupport::settleWhile([this] { return backend && backend->requestsInFlight() > 0; });
    }

    bool waitFor(const QString &name)
    {
        return TestSupport::waitUntil([&] { return driver->isShown(name); });
    }
    QString notice() const
    {
        // Gives an empty string while the bar is hidden, whatever text it last held.
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }

    // Every later write of the store fails: a file stands where its folder was.
    void breakStoreFolder()
    {
        QDir(dir.filePath(QStringLiteral("device"))).removeRecursively();
        QFile blocker(dir.filePath(QStringLiteral("device")));
        // Opening creates the file, and it remains after blocker closes. With "device" now a
        // regular file, "device/store.json" cannot be created.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    std::vector<TestSupport::RecordedRequest> salesSent() const
    {
        // Copies the matching requests in recorded order, so the size is the number of sales sent
        // and repeated attempts count separately.
        std::vector<TestSupport::RecordedRequest> out;
        for (const auto &r : server.requests())
            if (r.path == "/rest/v1/rpc/registrar_venta")
                out.push_back(r);
        return out;
    }

    // How long one backend call may take in all; a test sets it before SetUp.
    std::chrono::milliseconds callLimit = Backend::BackendSettings().callLimit;
    QTemporaryDir dir;
    TestSupport::ScriptedServer server;
    TestSupport::FakeClock clock;
    std::unique_ptr<Core::LocalStore> store;
    std::unique_ptr<Core::InactivityLock> lock;
    Core::PasswordChangeFlag passwordChange;
    std::unique_ptr<Backend::BackendClient> backend;
    std::unique_ptr<Core::Ui::AppContext> app;
    std::unique_ptr<Sale::OfflineSaleQueue> queue;
    std::unique_ptr<Core::Ui::MainFrame> frame;
    QPointer<QWidget> screen;
    std::unique_ptr<Sale::Cart> cart;
    std::shared_ptr<FakeHost> host;
    std::unique_ptr<TestSupport::WidgetDriver> driver;
};

} // namespace CheckoutTests
