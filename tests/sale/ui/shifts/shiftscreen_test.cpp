// The "Caja" tab driven as a user would, against the stand-in.
#include "sale/ui/shifts/cashcutsummary.h"
#include "sale/ui/shifts/registertab.h"
#include "sale/ui/shifts/shiftscreen.h"

#include "dialoganswers.h"
#include "scriptedserver.h"
#include "shiftfixture.h"
#include "tablelock.h"
#include "widgetdriver.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ShiftTests;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// Builds a screen for one role on the fixture's backend and returns once its first load has ended,
// so a test starts from a filled screen. The printer only records its jobs.
struct ShownScreen
{
    ShownScreen(StandInShift &f, const char *role, Sale::Ui::ShiftServices services = {})
    {
        // This replaces whatever receiptPrinter the caller passed. The lambda holds this object's
        // address, so a ShownScreen must stay where it was built.
        services.receiptPrinter = [this] { return &printer; };
        screen = std::make_unique<Sale::Ui::ShiftScreen>(
            Sale::ShiftBook(f.app->backend, f.app->store, f.app->clock), f.session(role),
            std::move(services));
        screen->resize(480, 700);
        screen->show();
        // ASSERT macros contain a return with a value, which a constructor can't have, so a late
        // load is reported with EXPECT and the test runs on.
        EXPECT_TRUE(waitUntil([&] { return screen->loadsFinished() >= 1; }));
    }
    // Runs `action` and waits for the reload that ends it.
    void reloadAfter(const std::function<void()> &action)
    {
        // The count is taken before the action runs. Taken afterwards, it could already include
        // the reload, and the wait would then time out.
        const int before = screen->loadsFinished();
        action();
        EXPECT_TRUE(waitUntil([&] { return screen->loadsFinished() > before; }));
    }
    // The entries are searched for anew at each call. After a reload, call this again instead of
    // keeping an old widget pointer.
    QList<QWidget *> entries() const { return screen->findChildren<QWidget *>(u"saleEntry"_s); }

    // Declared before the screen, so it is destroyed after it: the screen's receiptPrinter
    // callback points here.
    RecordingPrinter printer;
    std::unique_ptr<Sale::Ui::ShiftScreen> screen;
};

// The entry must contain a saleTitle label, as the result of findChild is used without a check.
QString entryTitle(QWidget *entry)
{
    return entry->findChild<QLabel *>(u"saleTitle"_s)->text();
}

// Follows one shift through the widgets: open it, list two sales, cancel one and reprint the
// cancelled one. Each step builds on the state left by the one before.
TEST(ShiftScreenStandIn, OpenSellCancelAndReprintFromTheTab)
{
    REQUIRE_DATABASE();
    StandInShift f;
    TestSupport::DialogAnswers answers;
    ShownScreen s(f, "admin");
    TestSupport::WidgetDriver driver(s.screen.get());
    EXPECT_TRUE(driver.isShown(u"openShiftButton"_s));
    EXPECT_FALSE(driver.isShown(u"cashCutButton"_s));
    EXPECT_TRUE(driver.isShown(u"shiftClosedIcon"_s));

    // The form's answer is queued before the click, because the dialog opens and is answered while
    // the click's action runs. The amount is typed with a thousands separator and must be read as
    // 1250.50.
    answers.submitForm({{u"Fondo inicial"_s, u"1,250.50"_s}});
    s.reloadAfter([&] { driver.click(u"openShiftButton"_s); });
    EXPECT_TRUE(driver.text(u"shiftTitle"_s).endsWith(u" · fondo $1,250.50"_s))
        << driver.text(u"shiftTitle"_s).toStdString();
    EXPECT_TRUE(driver.isShown(u"cashCutButton"_s));

    // Two units come to $36.00, so the $50 paid leaves $14.00 change. With the $12.00 card sale
    // the shift has sold $48.00 in 2 tickets.
    const QString sold = f.sell(kRefresco, 2, "efectivo", 50);
    f.sell(kAgua, 1, "tarjeta", 12);
    // The fixture made these sales without going through the screen, so the screen has to be told
    // to read them.
    s.reloadAfter([&] { runTask(s.screen->loadOpenShift()); });
    ASSERT_EQ(s.entries().size(), 2);
    EXPECT_EQ(driver.text(u"shiftSold"_s), u"Vendido: $48.00 en 2 tickets"_s);

    // Cancel the older sale (listed second): it stays listed, marked, and reprintable only.
    QWidget *older = s.entries().at(1);
    answers.submitForm({{u"Motivo"_s, u"Cobrada dos veces"_s}});
    s.reloadAfter([&] { older->findChild<QToolButton *>(u"cancelSaleButton"_s)->click(); });
    // The form's title carries the amount of the chosen sale, which shows that the button acted on
    // the $36.00 entry and not on the $12.00 one.
    EXPECT_EQ(answers.asked().last(), u"form: Cancelar venta de $36.00"_s);
    // The reload may have replaced the entry widgets, so the pointer is fetched again.
    older = s.entries().at(1);
    EXPECT_TRUE(entryTitle(older).endsWith(u" · $36.00 · CANCELADA"_s));
    EXPECT_FALSE(older->findChild<QToolButton *>(u"cancelSaleButton"_s));
    // The cancelled $36.00 leaves both figures: 48 - 36 = 12, and 2 tickets become 1.
    EXPECT_EQ(driver.text(u"shiftSold"_s), u"Vendido: $12.00 en 1 tickets"_s);

    older->findChild<QToolButton *>(u"reprintButton"_s)->click();
    // The click returns before the receipt reaches the printer, so the test waits for the job
    // before it reads the list.
    ASSERT_TRUE(waitUntil([&] { return s.printer.jobs.size() == 1; }));
    EXPECT_EQ(s.printer.jobs[0].first, u"ticket-"_s + sold);
    const Sale::ReceiptDocument &receipt = s.printer.jobs[0].second;
    EXPECT_EQ(receipt.rollWidth, 58);
    EXPECT_TRUE(receipt.rows.contains(Sale::ReceiptRow{
        Sale::ReceiptRow::Kind::Amount, Sale::ReceiptRow::Style::Strong, u"TOTAL"_s, u"$36.00"_s}));
    // The change is worked out from the payment: 50 - 36 = 14.
    EXPECT_TRUE(receipt.rows.contains(Sale::ReceiptRow{Sale::ReceiptRow::Kind::Amount,
                                                       Sale::ReceiptRow::Style::Normal, u"Cambio"_s,
                                                       u"$14.00"_s}));
    EXPECT_EQ(receipt.rows.last().left, u"Vuelva pronto"_s);
}

// A cash cut that is not confirmed, or whose count is left empty, sends nothing: the shift stays
// open.
TEST(ShiftScreenStandIn, CashCutStopsWithoutSendingAnything)
{
    REQUIRE_DATABASE();
    struct Case
    {
        const char *name;
        bool confirmQueued;
        std::optional<QString> counted; // nothing: the form is not reached
        QStringList asked;
    };
    const QString question =
        u"confirm: Hay 2 venta(s) sin conexión que todavía no se envían y no entrarán en este "
        u"corte. ¿Cerrar de todos modos?"_s;
    const Case cases[] = {
        {"queued_sales_answer_no", false, std::nullopt, {question}},
        {"queued_sales_yes_then_empty_count", true, u""_s, {question, u"form: Corte de caja"_s}},
        {"queued_sales_yes_then_no_number", true, u"mucho"_s, {question, u"form: Corte de caja"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandInShift f;
        // Two stored texts make the "2 venta(s)" of the question. Empty objects will do, since
        // only their number matters here.
        runTask(f.store.setTextList(u"outbox:pendientes"_s, {u"{}"_s, u"{}"_s}));
        // The shift is opened before the screen is built, so the first load already finds it open.
        runTask(f.backend->rpc(u"abrir_turno"_s,
                               Core::Json{{"p_caja_id", kRegister}, {"p_fondo_inicial", 0}}));
        TestSupport::DialogAnswers answers;
        bool purged = false;
        Sale::Ui::ShiftServices services;
        services.purgeOrphanPhotos = [&purged] { purged = true; };
        ShownScreen s(f, "cajero", services);
        answers.confirmWith(c.confirmQueued);
        // A form answer is queued only for the cases that get past the question.
        if (c.counted)
            answers.submitForm({{u"Efectivo contado"_s, *c.counted}});
        // The task is run directly instead of by a click, so the checks below start after the
        // whole cut has ended, even when it gives up early.
        runTask(s.screen->closeShift());
        // The exact list also shows that a refused count does not bring the form up a second time.
        EXPECT_EQ(answers.asked(), c.asked);
        EXPECT_EQ(f.openShiftState(), "1");
        // The picture clean-up belongs to a completed cut and must not start after an abandoned
        // one.
        EXPECT_FALSE(purged);
    }
}

TEST(ShiftScreenStandIn, ACutClosesTheShiftAndStartsThePictureCleanUp)
{
    REQUIRE_DATABASE();
    StandInShift f;
    runTask(f.backend->rpc(u"abrir_turno"_s,
                           Core::Json{{"p_caja_id", kRegister}, {"p_fondo_inicial", 100}}));
    f.sell(kAgua, 1, "efectivo", 12);
    TestSupport::DialogAnswers answers;
    int purged = 0;
    Sale::Ui::ShiftServices services;
    services.purgeOrphanPhotos = [&purged] { ++purged; };
    ShownScreen s(f, "cajero", services);
    // The count matches the drawer: 100 of opening fund plus the 12 cash sale make 112.
    answers.submitForm({{u"Efectivo contado"_s, u"112"_s}});
    runTask(s.screen->closeShift());
    EXPECT_EQ(answers.asked(),
              QStringList{u"form: Corte de caja"_s}); // nothing queued: no question
    EXPECT_EQ(f.openShiftState(), "0");
    EXPECT_EQ(purged, 1);
    TestSupport::WidgetDriver driver(s.screen.get());
    EXPECT_TRUE(driver.isShown(u"openShiftButton"_s));
    EXPECT_EQ(s.entries().size(), 1); // the day's sale is still listed
}

// The role decides the layout: a cashier gets the shift screen with no tab bar around it, while a
// manager or admin gets two tabs with the shift screen first. Reprinting is open to all three
// roles.
TEST(RegisterTabStandIn, ACashierSeesNeitherCancelNorExpenses)
{
    REQUIRE_DATABASE();
    StandInShift f;
    // One sale serves all three roles, as the loop only reads. No shift is open, yet the day's
    // sale is listed.
    f.sell(kAgua, 1, "efectivo", 12);
    struct Case
    {
        const char *role;
        bool manager;
    };
    for (const Case &c : {Case{"cajero", false}, Case{"gerente", true}, Case{"admin", true}}) {
        SCOPED_TRACE(c.role);
        Sale::Ui::RegisterTab tab(Sale::ShiftBook(f.app->backend, f.app->store, f.app->clock),
                                  f.session(c.role), {});
        tab.show();
        ASSERT_TRUE(waitUntil([&] { return tab.shiftScreen()->loadsFinished() >= 1; }));
        auto *tabs = tab.findChild<QTabWidget *>(u"registerTabs"_s);
        // findChild gives null when there is no tab bar, so this one comparison covers both the
        // cashier and the managers.
        EXPECT_EQ(tabs != nullptr, c.manager);
        if (tabs) {
            ASSERT_EQ(tabs->count(), 2);
            EXPECT_EQ(tabs->tabText(0), u"Turnos de caja"_s);
            EXPECT_EQ(tabs->tabText(1), u"Gastos del negocio"_s);
            EXPECT_EQ(tabs->currentIndex(), 0);
        }
        const QList<QWidget *> entries = tab.findChildren<QWidget *>(u"saleEntry"_s);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0]->findChild<QToolButton *>(u"cancelSaleButton"_s) != nullptr,
                  c.manager);
        EXPECT_TRUE(entries[0]->findChild<QToolButton *>(u"reprintButton"_s));
    }
}

// The tab can close while it reads its shift; the read's later steps (the day's sales, the
// transfer proofs) must not use what went with the screen.
TEST(ShiftScreenStandIn, ClosingTheTabWhileItsShiftIsReadTouchesNothing)
{
    REQUIRE_DATABASE();
    StandInShift f;
    // ACCESS EXCLUSIVE conflicts even with a plain SELECT, so the screen's read of the shift hangs
    // in the database until the lock is released.
    TestSupport::TableLock lock(f.db, "public.turnos", "ACCESS EXCLUSIVE");
    auto screen = std::make_unique<Sale::Ui::ShiftScreen>(
        Sale::ShiftBook(f.app->backend, f.app->store, f.app->clock), f.session("admin"),
        Sale::Ui::ShiftServices{});
    screen->show(); // the first read starts when the tab is shown
    // Without this wait the screen could be destroyed before its read had started, and the test
    // would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return lock.holdsARequest(); }));
    // The order matters: the screen goes while its request is still blocked, then the lock is
    // released and pending work is run, so that any later step would run without its screen.
    screen.reset();
    lock.release();
    f.device.settle();
    // No request may be left waiting, nor may a follow-up read have been sent for the destroyed
    // screen.
    EXPECT_EQ(f.backend->requestsInFlight(), 0);
}

// Uses a scripted server that logs its requests, so this test needs no database.
TEST(ShiftScreen, WithoutARegisterOnlySaysSoAndCallsNothing)
{
    TestSupport::ScriptedServer server;
    QTemporaryDir dir;
    // The store file lies in a new temporary folder, so it holds no register from earlier use.
    Core::LocalStore store(dir.filePath(u"store.json"_s));
    runTask(store.load());
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    Backend::BackendClient backend(Backend::BackendSettings{server.url(), u"anon"_s}, store, clock);
    Core::PasswordChangeFlag flag;
    Core::InactivityLock lock(clock);
    Core::Ui::AppContext app{clock, store, backend, flag, lock, false, {}, {}};
    auto session =
        std::make_shared<Core::BusinessSession>(Core::Json{{"rol", "admin"}}, u"b"_s, std::nullopt);
    Sale::Ui::ShiftScreen screen(Sale::ShiftBook(app.backend, app.store, app.clock), session, {});
    screen.show();
    // The load is also asked for explicitly, so the empty request log below covers more than the
    // load on show.
    runTask(screen.loadOpenShift());
    TestSupport::WidgetDriver driver(&screen);
    EXPECT_EQ(driver.text(u"noRegister"_s), u"Este equipo no tiene caja asignada."_s);
    EXPECT_FALSE(driver.tryFind(u"shiftList"_s));
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
