// Every read has an end: with the gateway hanging (not down), the customers and quotations tabs end
// their reload at the client's limit instead of waiting for ever.
#include "core/backend/backend.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/customersscreen.h"
#include "customers/ui/quotations/quotationsscreen.h"
#include "sale/cart/cart.h"

#include "fakeclock.h"
#include "scriptedserver.h"
#include "support.h"
#include "widgetdriver.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::Json;
using TestSupport::ScriptedReply;
using TestSupport::waitUntil;

namespace {

class StalledBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core::Ui::installTheme();
        TestSupport::runTask(store.load());
        Backend::BackendOptions options;
        options.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{server.url(), u"anon-key"_s, limit}, store, clock, nullptr,
            options);
        frame.resize(900, 700);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    void TearDown() override
    {
        frame.navigator()->setHome(new QWidget);
        server.close();
        if (backend->requestsInFlight() > 0)
            EXPECT_TRUE(waitUntil([&] { return backend->requestsInFlight() == 0; }));
        TestSupport::spin(20ms);
    }

    Core::SharedBusinessSession session() const
    {
        return std::make_shared<Core::BusinessSession>(
            Json{{"tenant_id", "t1"}, {"nombre", "Tienda"}, {"rol", "admin"}}, u"b1"_s,
            std::nullopt);
    }

    // Answers `rows` to reads of `table`, then hangs on every request.
    void answerThenStall(QByteArray table, QByteArray rows)
    {
        server.setHandler([table, rows](const TestSupport::RecordedRequest &request) {
            return ScriptedReply::json(200, request.path == "/rest/v1/" + table ? rows : "[]");
        });
    }
    void stall()
    {
        server.setHandler([](const TestSupport::RecordedRequest &) {
            ScriptedReply stalled = ScriptedReply::json(200, "[]");
            stalled.delay = 1h;
            return stalled;
        });
    }
    // Starts `reload` on a hanging gateway and lets the client's limit pass.
    void reloadPastTheLimit(const std::function<void()> &reload)
    {
        stall();
        const std::size_t asked = server.requests().size();
        reload();
        ASSERT_TRUE(waitUntil([&] { return server.requests().size() > asked; }));
        clock.advance(limit);
    }

    const std::chrono::milliseconds limit = 2s;
    const QString timedOut = u"El servidor tardó demasiado en responder (más de 2 s)."_s;
    QTemporaryDir dir;
    TestSupport::ScriptedServer server;
    Core::LocalStore store{dir.filePath(u"store.json"_s)};
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Backend::BackendClient> backend;
    Core::Ui::MainFrame frame;
    TestSupport::WidgetDriver driver{&frame};
};

// The list keeps the rows it showed; they are the kept copy, shown without a notice.
TEST_F(StalledBackend, CustomersEndAtTheLimitWithTheirRows)
{
    answerThenStall("clientes", R"([{"id":"c1","nombre":"Rosa","telefono":null}])");
    auto *screen = new Customers::Ui::CustomersScreen(*backend, session());
    frame.navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 1; }));
    ASSERT_EQ(screen->customers().rowCount(), 1);

    reloadPastTheLimit([screen] { screen->loadCustomers(); });
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 2; }));
    EXPECT_EQ(screen->customers().rowCount(), 1);
}

TEST_F(StalledBackend, QuotationsEndAtTheLimitWithTheTimeOut)
{
    answerThenStall("cotizaciones", R"([{"id":"q1","folio":7,"cliente_nombre":"Rosa","total":100,
        "moneda":"MXN","creado_en":"2026-03-01T10:00:00Z","vence_en":"2099-03-01T10:00:00Z"}])");
    Sale::Cart cart(clock);
    auto *screen = new Customers::Ui::QuotationsScreen(*backend, session(), cart, {}, {});
    frame.navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 1; }));
    ASSERT_EQ(screen->shown().size(), 1u);

    reloadPastTheLimit([screen] { screen->loadQuotations(); });
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 2; }));
    EXPECT_EQ(driver.text(u"quotationsFailure"_s), timedOut);
    frame.navigator()->setHome(new QWidget); // before the cart goes
}

} // namespace
