/*
 * Checks the stock purchases screen with its backend replaced by lambdas: what each role sees and
 * the whole way from the register button to the recorded purchase. The fixture's open() builds the
 * screen for a role, gives it the reads and the recording function, and makes it the home page.
 * The reads are counted and the recorded parameters kept, so a test can tell when the list was
 * read again and exactly what was sent.
 */
#include "../../items/sessions.h"
#include "catalog/ui/stock/stockpurchasesscreen.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/page/listrow.h"
#include "dialoganswers.h"
#include "uitest.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>

using namespace Qt::StringLiterals;
using namespace CatalogTest;
using namespace TestSupport;

namespace {

class StockPurchasesScreenTest : public UiTest
{
protected:
    Catalog::Ui::StockPurchasesScreen *open(const char *role)
    {
        Catalog::Ui::StockPurchasesScreen::Reads reads;
        reads.purchases = [this](QString) -> QCoro::Task<Core::Json> {
            ++purchaseReads;
            // Each read hands out its own copy of the member, which a test may replace between two
            // openings to change the next answer.
            Core::Json copy = purchases;
            co_return copy;
        };
        reads.products = [](QString) -> QCoro::Task<Core::Json> {
            // Two products share the name "Leche" and differ only in brand, so "leche" matches two
            // and "leche lala" just p1. The data must keep this, as the picker test depends on it.
            Core::Json products =
                Core::Json::parse(R"([{"id": "p1", "nombre": "Leche", "costo": 21.5,
                "atributos": {"marca": "Lala"}}, {"id": "p2", "nombre": "Leche", "atributos": {"marca": "Alpura"}},
                {"id": "p3", "nombre": "Pan", "atributos": {}}])");
            co_return products;
        };
        // Keeps the parameters and succeeds at once, which lets the screen go on to its notice and
        // to the new read.
        auto adjust = [this](Core::Json params) -> QCoro::Task<> {
            sent << params;
            co_return;
        };
        auto *screen = new Catalog::Ui::StockPurchasesScreen(
            reads, adjust,
            session("abarrotes", {{"inventario", true}}, nullptr, Core::Json::object(), role));
        navigator()->setHome(screen);
        // Waits only until a read has begun. On a second opening in the same test the count is
        // already above zero, so the caller's settle() is what gives the new screen time to fill.
        EXPECT_TRUE(waitUntil([&] { return purchaseReads > 0; }));
        return screen;
    }

    Core::Json purchases =
        Core::Json::parse(R"([{"cantidad": 5, "costo_unitario": 12.5, "nota": null,
        "creado_en": "2026-03-02T18:05:00Z", "productos": {"nombre": "Leche"}}])");
    int purchaseReads = 0;
    QList<Core::Json> sent;
};

TEST_F(StockPurchasesScreenTest, CashierSeesThePurchasesButRecordsNone)
{
    open("cajero");
    settle();
    auto *list = driver->find<QListView>(u"purchaseList"_s);
    ASSERT_TRUE(list);
    // Checks the model's consistency while it is in use and aborts the test at the first breach.
    QAbstractItemModelTester tester(list->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QModelIndex line = list->model()->index(0, 0);
    // A quantity of 5 is shown signed and with one decimal, as "+5.0".
    EXPECT_EQ(line.data().toString(), u"Leche · +5.0 pz"_s);
    EXPECT_TRUE(line.data(Core::Ui::ListRowDelegate::TrailingRole).toString().contains(u" c/u"_s));
    EXPECT_FALSE(driver->isShown(u"registerPurchaseButton"_s));

    // Changed before the second opening, so the administrator's screen gets an empty list and
    // shows the text for it.
    purchases = Core::Json::array();
    open("admin");
    settle();
    EXPECT_EQ(driver->text(u"purchasesEmpty"_s), u"Sin compras registradas."_s);
    EXPECT_TRUE(driver->isShown(u"registerPurchaseButton"_s));
}

// The picker finds a product by name and brand; Enter with one match chooses it, the form sends the
// purchase and the list is read again.
// The button stays busy from the press until the purchase is recorded (picker and form included).
TEST_F(StockPurchasesScreenTest, ManagerRecordsAPurchaseThroughThePicker)
{
    open("gerente");
    // The pointer is kept so that the same button can be checked during the picker and again at
    // the end.
    QWidget *registerButton = driver->tryFind(u"registerPurchaseButton"_s);
    ASSERT_NE(registerButton, nullptr);
    DialogAnswers answers;
    // Prepared before the click, because the form opens as soon as a product is chosen. The values
    // also test the reading of input: "12,50" with a decimal comma must be sent as 12.5 and the
    // empty note as null.
    answers.submitForm(
        {{u"Piezas recibidas"_s, u"5"_s}, {u"Costo unitario"_s, u"12,50"_s}, {u"Nota"_s, u""_s}});
    ASSERT_TRUE(driver->click(u"registerPurchaseButton"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"pickerSearch"_s) != nullptr; }));
    EXPECT_FALSE(registerButton->isEnabled());
    ASSERT_TRUE(driver->type(u"pickerSearch"_s, u"leche"_s));
    ASSERT_TRUE(driver->press(u"pickerSearch"_s, Qt::Key_Return)); // two match: nothing happens
    EXPECT_TRUE(driver->isShown(u"pickerSearch"_s));
    ASSERT_TRUE(driver->type(u"pickerSearch"_s, u"leche lala"_s));
    // Taken just before Enter, so the wait below ends only with a read made after this choice, not
    // with the one from opening the screen.
    const int reads = purchaseReads;
    ASSERT_TRUE(driver->press(u"pickerSearch"_s, Qt::Key_Return));
    ASSERT_TRUE(waitUntil([&] { return purchaseReads > reads; }));
    // The title has only the name, which both milks share; the product id in the parameters below
    // proves that the right one was chosen.
    EXPECT_EQ(answers.asked(), QStringList{u"form: Compra · Leche"_s});
    ASSERT_EQ(sent.size(), 1);
    // The text is joined around branchA because the branch comes from the session and not from the
    // form.
    EXPECT_EQ(sent[0], Core::Json::parse(
                           std::string(R"({"p_producto_id": "p1", "p_sucursal_id": ")") + branchA +
                           R"(", "p_cantidad": 5.0, "p_tipo": "compra", "p_nota": null,
                                         "p_costo_unitario": 12.5})"));
    EXPECT_EQ(frame->notices()->text(), u"Inventario actualizado"_s);
    EXPECT_TRUE(waitUntil([&] { return registerButton->isEnabled(); }));
}

} // namespace
