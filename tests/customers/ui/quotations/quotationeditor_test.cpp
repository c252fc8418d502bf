// The quotation editor against the stand-in: writing and saving a new quotation and handing out its
// PDF, a cashier charging a valid one, a double press on "Cobrar", a stored quotation whose load
// failed, the validity picked on a calendar, the texts under the fields, and a typed concept
// offered to the catalog.
#include "customers/quotations/quotationbackend.h"
#include "customers/ui/quotations/quotationeditor.h"
#include "sale/cart/cart.h"

#include "../customers/customersfixture.h"
#include "devicezone.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <array>
#include <ctime>

using namespace Customers;
using namespace Customers::Ui;
using namespace CustomersTests;
using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::waitUntil;

// Dates in failure messages as people read them.
inline void PrintTo(const QDate &date, std::ostream *os)
{
    *os << date.toString(Qt::ISODate).toStdString();
}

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
    bool dialogShown(const QString &name) const { return driver->tryFind(name) != nullptr; }
    // What is written under the field `name`, or nothing when no text is shown there.
    std::optional<QString> noteOf(const QString &name) const
    {
        const QWidget *note = driver->tryFind(name + u"Note"_s);
        if (!note)
            return std::nullopt;
        return qobject_cast<const QLabel *>(note)->text();
    }

    QuotationEditor *open(std::optional<QString> id)
    {
        Core::Ui::HomeShellActions actions;
        actions.showSaleTab = [this] { ++saleTabShown; };
        auto *editor = new QuotationEditor(QuotationBackend(*backend), CustomerBackend(*backend),
                                           clock, session, std::move(id), cart, actions, sharer);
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
    EXPECT_FALSE(driver->isShown(u"quotationPickDate"_s));
    EXPECT_EQ(driver->text(u"quotationChargeBottom"_s), u"Cobrar · $36.00"_s);

    // A double press puts the lines in the cart once.
    auto *charge = driver->find<QPushButton>(u"quotationChargeBottom"_s);
    charge->click();
    charge->click();
    ASSERT_TRUE(waitUntil([&] { return saleTabShown == 1; }));
    device->settle();
    EXPECT_EQ(saleTabShown, 1);
    EXPECT_FALSE(editorOpen());
    ASSERT_EQ(cart.lineCount(), 1);
    EXPECT_EQ(cart.line(0).quantity, 2);
    EXPECT_EQ(cart.quotationId(), id);
    ASSERT_TRUE(cart.customer());
    EXPECT_EQ(Core::text(*cart.customer(), "id"), QString::fromLatin1(kRosa));
}

// While the register's sale is being charged ("Cobrando…"), charging a quotation is refused with
// a word to wait, whether the charge began before the press or while the quotation was read:
// nothing of it goes into the cart and the editor stays open; once the charge ends it goes in.
TEST_F(QuotationEditing, AQuotationIsNotChargedIntoACartBeingCharged)
{
    signInAs("admin");
    const QString id = storedQuotation();
    signInAs("cajero");
    Sale::CartLine sold;
    sold.kind = Sale::LineKind::Concept;
    sold.itemId = u"agua"_s;
    sold.description = u"Agua"_s;
    sold.unitPrice = sold.listPrice = 12;
    for (const bool duringTheRead : {false, true}) {
        SCOPED_TRACE(duringTheRead ? "begun while the quotation is read" : "begun before");
        cart.addCartLine(sold);
        if (!duringTheRead) {
            ASSERT_TRUE(cart.startCharging());
        }
        open(id);
        driver->find<QPushButton>(u"quotationChargeBottom"_s)->click();
        if (duringTheRead) {
            ASSERT_TRUE(cart.startCharging());
        }
        ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
        EXPECT_EQ(notice(),
                  u"Espera a que termine el cobro en curso para agregar la cotización."_s);
        EXPECT_TRUE(editorOpen());
        EXPECT_EQ(saleTabShown, 0);
        ASSERT_EQ(cart.lineCount(), 1);
        EXPECT_EQ(cart.line(0).itemId, u"agua"_s);
        EXPECT_FALSE(cart.quotationId());
        EXPECT_FALSE(cart.customer());

        cart.finishCharging(true); // the sale was stored: the cart is empty again
        driver->find<QPushButton>(u"quotationChargeBottom"_s)->click();
        ASSERT_TRUE(waitUntil([&] { return saleTabShown == 1; }));
        EXPECT_EQ(cart.quotationId(), id);
        EXPECT_EQ(cart.lineCount(), 1);
        cart.clearCart();
        saleTabShown = 0;
        frame->notices()->dismiss();
    }
}

// Whether a quotation is still valid is decided by the program's clock, not the wall clock: a
// year later by that clock it is offered for reactivation, no longer for charging.
TEST_F(QuotationEditing, TheProgramsClockDecidesWhetherAQuotationIsStillValid)
{
    signInAs("admin");
    const QString id = storedQuotation();
    open(id);
    EXPECT_TRUE(driver->isShown(u"quotationCharge"_s));
    EXPECT_FALSE(driver->isShown(u"quotationReactivate"_s));
    navigator()->popToFirst();
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));

    clock.advance(std::chrono::days(400)); // past the longest validity, 365 days
    open(id);
    EXPECT_FALSE(driver->isShown(u"quotationCharge"_s));
    EXPECT_TRUE(driver->isShown(u"quotationReactivate"_s));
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

// The calendar runs from the day after the creation day to a year later and a chosen day becomes
// whole days, also across a change to or from summer time (a day of 23 or 25 hours).
TEST_F(QuotationEditing, TheValidityIsPickedAsCalendarDays)
{
    const TestSupport::DeviceZone zone("America/New_York"); // a zone with summer time
    struct Case
    {
        const char *createdUtc;
        const char *daysBefore;
        QDate first, initial, last, picked;
        const char *daysAfter;
    };
    const Case cases[] = {
        // Spring: 30 steps of 24 hours from 1 March end on 30 March at 23:00.
        {"2026-03-01T17:00:00Z", "45", QDate(2026, 3, 2), QDate(2026, 4, 15), QDate(2027, 3, 1),
         QDate(2026, 3, 31), "30"},
        // Autumn, created on the day of 25 hours; with no valid days the calendar opens 30 days on.
        {"2026-11-01T16:00:00Z", "x", QDate(2026, 11, 2), QDate(2026, 12, 1), QDate(2027, 11, 1),
         QDate(2026, 12, 1), "30"},
    };
    signInAs("admin");
    QuotationEditor *editor = open(std::nullopt);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.createdUtc);
        editor->editableForm().storedRow = Json{{"creado_en", c.createdUtc}};
        editor->editableForm().validityDaysText = QString::fromLatin1(c.daysBefore);
        editor->rebuild();

        // Cancelled: nothing changes.
        ASSERT_TRUE(driver->click(u"quotationPickDate"_s));
        ASSERT_TRUE(waitUntil([&] { return dialogShown(u"datePickerDialog"_s); }));
        ASSERT_TRUE(driver->click(u"datePickerCancel"_s));
        ASSERT_TRUE(waitUntil([&] { return !dialogShown(u"datePickerDialog"_s); }));
        EXPECT_EQ(editor->form().validityDaysText, QString::fromLatin1(c.daysBefore));

        ASSERT_TRUE(driver->click(u"quotationPickDate"_s));
        ASSERT_TRUE(waitUntil([&] { return dialogShown(u"datePickerDialog"_s); }));
        auto *calendar = driver->find<QCalendarWidget>(u"datePickerCalendar"_s);
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->minimumDate(), c.first);
        EXPECT_EQ(calendar->selectedDate(), c.initial);
        EXPECT_EQ(calendar->maximumDate(), c.last);
        const QList<QLabel *> labels =
            driver->find(u"datePickerContent"_s)->findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                [](const QLabel *l) { return l->text() == u"Vigente hasta"_s; }));
        calendar->setSelectedDate(c.picked);
        ASSERT_TRUE(driver->click(u"datePickerAccept"_s));
        ASSERT_TRUE(waitUntil(
            [&] { return editor->form().validityDaysText == QString::fromLatin1(c.daysAfter); }));
        EXPECT_EQ(driver->text(u"quotationDays"_s), QString::fromLatin1(c.daysAfter));
        EXPECT_EQ(driver->text(u"quotationExpiry"_s),
                  u"Vence el "_s + c.picked.toString(u"dd/MM/yyyy"_s));
    }
}

// Errors and help texts stand under their fields and follow the typing.
TEST_F(QuotationEditing, FieldsShowTheirErrorsAndHelpUnderThem)
{
    signInAs("admin");
    QuotationEditor *editor = open(std::nullopt);
    editor->editableForm().lines.append(lineFromCatalogRow(Json{
        {"tipo", "producto"}, {"id", "d0000000-0000-4000-8000-000000000101"}, {"precio", 130}}));
    editor->rebuild();
    struct Case
    {
        const char *field;
        const char *typed;
        std::optional<QString> note; // nothing: no text under the field
    };
    const QString sellerHelp = u"Empresa o persona; va al pie del PDF"_s;
    const Case cases[] = {
        {"quotationCustomerRfc", "", std::nullopt},
        {"quotationCustomerRfc", "ABC", u"RFC no válido"_s},
        {"quotationCustomerRfc", " xaxx010101000 ", std::nullopt},
        {"quotationSellerRfc", "", sellerHelp},
        {"quotationSellerRfc", "XAXX01", u"RFC no válido"_s},
        {"quotationSellerRfc", "XAXX010101000", sellerHelp},
        {"quotationDays", "0", u"De 1 a 365"_s},
        {"quotationDays", "366", u"De 1 a 365"_s},
        {"quotationDays", " 30 ", std::nullopt},
        {"quotationPrice_0", "130.00", std::nullopt},
        {"quotationPrice_0", "130.01", u"Catálogo: $130.00"_s},
        {"quotationPrice_0", "99", u"Catálogo: $130.00"_s},
    };
    for (const Case &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        SCOPED_TRACE(std::string(c.field) + " = '" + c.typed + "'");
        ASSERT_TRUE(driver->type(field, QString::fromLatin1(c.typed)));
        EXPECT_EQ(noteOf(field), c.note);
    }
    // An invalid validity leaves no expiry date beside the field.
    ASSERT_TRUE(driver->type(u"quotationDays"_s, u"0"_s));
    EXPECT_EQ(driver->text(u"quotationExpiry"_s), QString());
}

// The totals under the lines: each amount on its own row, the discount, IVA and pesos rows only
// when they apply.
TEST_F(QuotationEditing, TotalsShowOnlyTheRowsThatApply)
{
    signInAs("admin");
    QuotationEditor *editor = open(std::nullopt);
    struct Case
    {
        const char *currency, *rate, *discount;
        bool iva;
        // subtotal, discounts, IVA, total, pesos; "" for a row that is not shown
        std::array<const char *, 5> rows;
    };
    const Case cases[] = {
        {"MXN", "", "0", false, {"$1,000.00", "", "", "$1,000.00", ""}},
        {"MXN", "", "50", true, {"$1,000.00", "-$50.00", "$152.00", "$1,102.00", ""}},
        {"USD", "20", "0", false, {"$50.00 USD", "", "", "$50.00 USD", "$1,000.00"}},
    };
    const char *names[] = {"quotationSubtotal", "quotationDiscounts", "quotationIvaAmount",
                           "quotationTotal", "quotationTotalPesos"};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " discount " + c.discount);
        QuotationForm &form = editor->editableForm();
        form.lines = {lineFromCatalogRow(Json{{"tipo", "producto"}, {"id", "p"}, {"precio", 500}})};
        form.lines[0].quantityText = u"2"_s;
        form.lines[0].discountText = QString::fromLatin1(c.discount);
        form.currency = QString::fromLatin1(c.currency);
        form.exchangeRateText = QString::fromLatin1(c.rate);
        form.withIva = c.iva;
        editor->rebuild();
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const QString name = QString::fromLatin1(names[i]);
            const QString expected = QString::fromUtf8(c.rows[i]);
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(driver->isShown(name), !expected.isEmpty());
            if (!expected.isEmpty()) {
                EXPECT_EQ(driver->text(name), expected);
            }
        }
    }
}

// A typed concept is offered to the catalog: as a service only when it lasts at least a minute,
// as a product always, or kept in the quotation alone.
TEST_F(QuotationEditing, ATypedConceptIsOfferedToTheCatalog)
{
    struct Case
    {
        bool agenda;
        const char *minutes;
        bool serviceOffered;
        const char *button;
        const char *table; // where the concept is stored, or nothing
    };
    const Case cases[] = {
        {true, "45", true, "catalogQuestionService", "servicios"},
        {true, "0", false, "catalogQuestionProduct", "productos"},
        {false, nullptr, false, "catalogQuestionProduct", "productos"},
        {true, "30", true, "catalogQuestionOnly", nullptr},
    };
    signInAs("admin");
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button + std::string(c.agenda ? " with agenda" : " without agenda"));
        Json business = session->businessRow();
        business["configuracion"]["modulos"]["agenda"] = c.agenda;
        session = std::make_shared<Core::BusinessSession>(
            business, QString::fromLatin1(kDemoBranch), QString::fromLatin1(kDemoRegister));
        QuotationEditor *editor = open(std::nullopt);
        const QString name = u"Bisagra %1"_s.arg(++made);
        Core::Ui::FormResult typed = {{u"Nombre"_s, u" "_s + name + u" "_s},
                                      {u"Categoría"_s, u"Herrajes"_s},
                                      {u"Precio"_s, u"85.50"_s},
                                      {u"Descripción"_s, {}}};
        if (c.minutes)
            typed.insert(u"Duración (minutos)"_s, QString::fromLatin1(c.minutes));
        TestSupport::DialogAnswers answers;
        answers.submitForm(typed);
        ASSERT_TRUE(driver->click(u"quotationFreeConcept"_s));
        ASSERT_TRUE(waitUntil([&] { return dialogShown(u"catalogQuestionDialog"_s); }));
        EXPECT_EQ(answers.asked(), QStringList{u"form: Concepto que no está en el catálogo"_s});
        EXPECT_EQ(driver->text(u"catalogQuestionText"_s),
                  u"\""_s + name +
                      u"\" se agrega a la cotización. También puedes darlo de alta en tu "
                      u"catálogo."_s);
        EXPECT_TRUE(driver->isShown(u"catalogQuestionOnly"_s));
        EXPECT_TRUE(driver->isShown(u"catalogQuestionProduct"_s));
        EXPECT_EQ(driver->isShown(u"catalogQuestionService"_s), c.serviceOffered);
        ASSERT_TRUE(driver->click(QString::fromLatin1(c.button)));
        ASSERT_TRUE(waitUntil([&] { return editor->form().lines.size() == 1; }));

        const QuotationLine &line = editor->form().lines[0];
        EXPECT_EQ(line.description, name);
        EXPECT_EQ(line.unitPriceText, u"85.50"_s);
        const std::string quoted = "'" + name.toStdString() + "'";
        for (const char *table : {"productos", "servicios"}) {
            const bool here = c.table && std::string(c.table) == table;
            EXPECT_EQ(db->scalar(std::string("SELECT count(*) FROM ") + table +
                                 " WHERE nombre = " + quoted),
                      here ? "1" : "0")
                << table;
        }
        if (c.table) {
            const std::string id =
                db->scalar(std::string("SELECT id FROM ") + c.table + " WHERE nombre = " + quoted);
            const std::optional<QString> &kept =
                std::string(c.table) == "servicios" ? line.serviceId : line.productId;
            EXPECT_EQ(kept, QString::fromStdString(id));
            EXPECT_EQ(line.listPrice, 85.5);
        } else {
            EXPECT_FALSE(line.productId || line.serviceId || line.listPrice);
        }
        if (c.table && std::string(c.table) == "servicios") {
            EXPECT_EQ(db->scalar("SELECT duracion_minutos FROM servicios WHERE nombre = " + quoted),
                      c.minutes);
        }
        navigator()->popToFirst();
        ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));
    }
}

} // namespace
