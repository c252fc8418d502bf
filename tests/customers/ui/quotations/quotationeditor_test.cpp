// The quotation editor against the stand-in: writing and saving a new quotation and handing out its
// PDF, a cashier charging a valid one, a double press on "Cobrar", and a stored quotation whose
// load failed.
#include "customers/quotations/quotationbackend.h"
#include "customers/ui/quotations/quotationeditor.h"
#include "sale/cart/cart.h"

#include "../customers/customersfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Customers;
using namespace Customers::Ui;
using namespace CustomersTests;
using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::waitUntil;

namespace {

class FakeSharer final : public QuotationPdfSharer
{
public:
    QCoro::Task<> share(QByteArray pdf, QString fileName) override
    {
        shared.push_back({fileName, pdf});
        co_return;
    }
    std::vector<std::pair<QString, QByteArray>> shared;
};

class QuotationEditing : public CustomersStandIn
{
protected:
    QuotationEditor *open(std::optional<QString> id)
    {
        Core::Ui::HomeShellActions actions;
        actions.showSaleTab = [this] { ++saleTabShown; };
        auto *editor = new QuotationEditor(*backend, session, std::move(id), cart, actions, sharer);
        show(new QWidget);
        pushed = std::make_unique<QCoro::Task<std::optional<QVariant>>>(navigator()->push(editor));
        EXPECT_TRUE(waitUntil([&] { return !editor->form().loading; }));
        return editor;
    }
    bool editorOpen() const { return navigator()->pushedCount() > 0; }

    // A stored quotation of the demo business for Rosa, saved as its owner.
    QString storedQuotation()
    {
        auto form = std::make_shared<QuotationForm>(newQuotationForm(*session, u"Demo"_s, {}));
        form->customerId = QString::fromLatin1(kRosa);
        form->customerName = u"Rosa"_s;
        form->lines = {lineFromCatalogRow(Json{{"tipo", "producto"},
                                               {"id", "d0000000-0000-4000-8000-000000000101"},
                                               {"nombre", "Refresco"},
                                               {"precio", 18}})};
        form->lines[0].quantityText = u"2"_s;
        TestSupport::runTask(QuotationBackend(*backend).saveQuotation(form, session));
        return *form->quotationId;
    }

    FakeSharer sharer;
    Sale::Cart cart{clock};
    int saleTabShown = 0;
    std::unique_ptr<QCoro::Task<std::optional<QVariant>>> pushed;
};

TEST_F(QuotationEditing, ANewQuotationIsSavedThenItsPdfHandedOut)
{
    signInAs("admin");
    QuotationEditor *editor = open(std::nullopt);
    EXPECT_EQ(driver->text(u"quotationTitle"_s), u"Nueva cotización"_s);
    EXPECT_FALSE(driver->isShown(u"quotationCharge"_s));

    // Saving without a customer name says so and writes nothing.
    editor->editableForm().lines.append(
        makeQuotationLine(u"Instalación"_s, std::nullopt, std::nullopt, std::nullopt, 250));
    editor->rebuild();
    ASSERT_TRUE(driver->click(u"quotationSave"_s));
    EXPECT_EQ(notice(), u"Escribe el nombre del cliente."_s);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM cotizaciones"), "0");

    ASSERT_TRUE(driver->type(u"quotationCustomer"_s, u"Rosa"_s));
    EXPECT_TRUE(driver->text(u"quotationSave"_s).endsWith(u"$250.00"_s));
    ASSERT_TRUE(driver->click(u"quotationSave"_s));
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    ASSERT_EQ(sharer.shared.size(), 1u);
    const std::string folio = db->scalar("SELECT folio FROM cotizaciones");
    EXPECT_EQ(sharer.shared[0].first, u"COT-%1.pdf"_s.arg(QString::fromStdString(folio), 4, u'0'));
    EXPECT_TRUE(sharer.shared[0].second.startsWith("%PDF"));
    EXPECT_EQ(db->scalar("SELECT cliente_nombre || ' ' || total::float8 FROM cotizaciones"),
              "Rosa 250");
}

TEST_F(QuotationEditing, ACashierChargesAValidQuotationOnce)
{
    signInAs("admin");
    const QString id = storedQuotation();
    signInAs("cajero");
    open(id);
    // Read-only for a cashier, charged from the bottom button; nothing to save, reactivate or
    // delete.
    EXPECT_TRUE(driver->find<QLineEdit>(u"quotationCustomer"_s)->isReadOnly());
    EXPECT_FALSE(driver->isShown(u"quotationSave"_s));
    EXPECT_FALSE(driver->isShown(u"quotationCharge"_s));
    EXPECT_FALSE(driver->isShown(u"quotationDelete"_s));
    EXPECT_EQ(driver->text(u"quotationChargeBottom"_s), u"Cobrar · $36.00"_s);

    // A double press puts the lines in the cart once.
    auto *charge = driver->find<QPushButton>(u"quotationChargeBottom"_s);
    charge->click();
    charge->click();
    ASSERT_TRUE(waitUntil([&] { return saleTabShown == 1; }));
    TestSupport::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(saleTabShown, 1);
    EXPECT_FALSE(editorOpen());
    ASSERT_EQ(cart.lineCount(), 1);
    EXPECT_EQ(cart.line(0).quantity, 2);
    EXPECT_EQ(cart.quotationId(), id);
    ASSERT_TRUE(cart.customer());
    EXPECT_EQ(Core::text(*cart.customer(), "id"), QString::fromLatin1(kRosa));
}

TEST_F(QuotationEditing, AStoredQuotationThatFailedToLoadStaysReadOnly)
{
    signInAs("admin");
    const QString id = storedQuotation();
    StandIn::Fault fault;
    fault.status = 500;
    gateway->injectFault(u"/rest/v1/cotizacion_detalle"_s, fault);
    QuotationEditor *editor = open(id);
    EXPECT_FALSE(notice().isEmpty());
    EXPECT_FALSE(editor->form().storedRow);
    // No way to save the empty form over the stored quotation.
    EXPECT_FALSE(driver->isShown(u"quotationSave"_s));
    EXPECT_FALSE(driver->isShown(u"quotationPdf"_s));
    EXPECT_TRUE(driver->find<QLineEdit>(u"quotationCustomer"_s)->isReadOnly());
    EXPECT_EQ(db->scalar("SELECT cliente_nombre FROM cotizaciones"), "Rosa");
}

} // namespace
