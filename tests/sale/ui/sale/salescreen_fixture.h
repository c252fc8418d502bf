/*
 * Builds the window, cart and fake data a sale screen needs, and offers helpers to open the screen
 * and click its tiles. SetUp prepares the frame, driver, cart and demo rows but no screen, so a
 * test can first change rows, reads, extra or customers. Calling open then fills in whatever the
 * test left unset and makes the screen the navigator's home. TearDown dismantles things in a fixed
 * order, because the screen works on the fixture's cart.
 */
#pragma once

// A sale screen on a shown main frame, fed by fakes: a catalog read that answers at once (or fails,
// or waits for the test), a points read the test finishes by hand and a customer picker that
// answers from a queue.

#include "core/async/completion.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/theme.h"
#include "sale/cart/cart.h"
#include "sale/ui/sale/salecatalogpane.h"
#include "sale/ui/sale/salescreen.h"

#include "dialoganswers.h"
#include "fakeclock.h"
#include "fakesalereads.h"
#include "support.h"
#include "widgetdriver.h"

#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

namespace SaleScreenTests {

inline Core::Json json(const char *text)
{
    return Core::Json::parse(text);
}

// Taking the rows by value gives each read its own copy, so a test may change the fixture's rows
// while an earlier answer is still in use.
inline QCoro::Task<Sale::SaleCatalogRows> answerRows(Sale::SaleCatalogRows rows)
{
    co_return rows;
}

inline QCoro::Task<Sale::SaleCatalogRows> failRows()
{
    throw std::runtime_error("Sin conexión de prueba");
    // Never reached, but the co_return makes this function a coroutine. The exception is therefore
    // kept in the task and thrown where it is awaited, not where the read is called.
    co_return {};
}

// Turns a completion held by the test into a task, so a fake read stays pending until the test
// finishes it.
template <typename T>
QCoro::Task<T> waitFor(Core::Ui::Completion<T> done)
{
    co_return co_await done;
}

inline QCoro::Task<std::optional<Core::Json>> answerCustomer(std::optional<Core::Json> row)
{
    co_return row;
}

// A small store: water with a 10 % promotion and a barcode, meat by the kilo, a service and a
// membership.
inline Sale::SaleCatalogRows demoRows()
{
    Sale::SaleCatalogRows rows;
    // The meat's stock belongs to branch s1, the same branch that session() opens.
    rows.products = json(R"([
        {"id":"agua","nombre":"Agua 1 L","codigo_barras":"7501055300013","precio":20},
        {"id":"carne","nombre":"Carne molida","sku":"CAR","precio":120,"unidad":"kg","inventariable":true,
         "inventario":[{"existencia":5,"sucursal_id":"s1"}]}
    ])");
    rows.services = json(R"([{"id":"corte","nombre":"Corte de cabello","precio":150}])");
    rows.memberships = json(R"([{"id":"plan","nombre":"Plan mensual","precio":900}])");
    // The dates cover the fake clock's 2 March 2026, so the promotion is running: 10 % off a price
    // of 20 leaves 18.
    rows.promotions =
        json(R"([{"id":"pr","nombre":"Agua −10%","tipo":"porcentaje","valor":10,"aplica":"producto",
        "objetivos":["agua"],"fecha_inicio":"2026-01-01","fecha_fin":"2026-12-31"}])");
    return rows;
}

// Clicks the grid tile of the item named `name`.
inline void clickTile(TestSupport::WidgetDriver &driver, const QString &name)
{
    auto *grid = driver.find<QListView>(QStringLiteral("catalogGrid"));
    ASSERT_TRUE(grid);
    const auto *model = grid->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i, 0);
        if (index.data().toString() != name)
            continue;
        // A tile outside the viewport cannot be clicked, and visualRect depends on the scroll
        // position, so scrolling comes before the rectangle is read.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        return;
    }
    // Reached only when no row has exactly this name; the first match returns above.
    ADD_FAILURE() << "no tile " << name.toStdString();
}

class SaleScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core::Ui::installTheme();
        frame = std::make_unique<Core::Ui::MainFrame>();
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        driver = std::make_unique<TestSupport::WidgetDriver>(frame.get());
        cart = std::make_unique<Sale::Cart>(clock);
        rows = demoRows();
    }

    void TearDown() override
    {
        // The driver points at the frame and the screen was built on the cart, so they go in this
        // order. Settling lets pending deletions run while the cart still exists.
        driver.reset();
        frame.reset();
        TestSupport::settle();
        cart.reset();
    }

    Core::SharedBusinessSession session(const char *role = "admin") const
    {
        Core::Json row = {{"tenant_id", "t1"}, {"nombre", "Tienda"}, {"rol", role}};
        return std::make_shared<Core::BusinessSession>(row, QStringLiteral("s1"),
                                                       QStringLiteral("c1"));
    }

    // The screen as the home page of the frame, with its first catalog load done.
    Sale::SaleScreen *open(const char *role = "admin")
    {
        // Works on a copy, so the default picker added below does not end up in extra.
        Sale::SaleScreenServices services = extra;
        if (!reads->catalog)
            reads->catalog = [this] { return answerRows(rows); };
        if (!services.pickCustomer)
            services.pickCustomer = [this](QWidget *, Core::SharedBusinessSession) {
                std::optional<Core::Json> next;
                // Each pick uses up one queued customer; an empty queue answers with no customer.
                if (!customers.empty()) {
                    next = customers.front();
                    customers.pop_front();
                }
                return answerCustomer(next);
            };
        auto *screen = new Sale::SaleScreen(*cart, reads, session(role), services);
        navigator()->setHome(screen);
        screenPtr = screen;
        // The first read must bring at least one item. With a read that fails, stays pending or
        // returns nothing, this wait is reported as a failure after five seconds.
        EXPECT_TRUE(TestSupport::waitUntil([screen] { return screen->catalog()->size() > 0; },
                                           std::chrono::seconds(5)));
        return screen;
    }

    Core::Ui::Navigator *navigator() const { return frame->navigator(); }

    void clickTile(const QString &name) { SaleScreenTests::clickTile(*driver, name); }

    QString noticeShown() const
    {
        return driver->tryFind(QStringLiteral("noticeText"))
                   ? driver->text(QStringLiteral("noticeText"))
                   : QString();
    }

    // Declared before the cart, which is built on it, so the clock outlives the cart.
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    std::unique_ptr<Core::Ui::MainFrame> frame;
    std::unique_ptr<TestSupport::WidgetDriver> driver;
    std::unique_ptr<Sale::Cart> cart;
    Sale::SaleCatalogRows rows;
    std::shared_ptr<SaleTest::FakeSaleReads> reads = std::make_shared<SaleTest::FakeSaleReads>();
    Sale::SaleScreenServices extra;
    std::deque<Core::Json> customers;
    // Becomes null when the screen is destroyed, so a test can check this without touching a
    // dangling pointer.
    QPointer<Sale::SaleScreen> screenPtr;
};

} // namespace SaleScreenTests
