// Quotations against the stand-in: saving, reactivating, deleting, charging into the cart, and the
// job that deletes quotations a week after they expired.
#include "customers/quotations/quotationbackend.h"
#include "customers/quotations/quotationlist.h"
#include "customers/quotations/quotationtexts.h"
#include "sale/cart/cart.h"

#include "../customers/customersfixture.h"

#include <QUuid>

using namespace Customers;
using namespace CustomersTests;
using namespace Qt::StringLiterals;
using Core::Json;

namespace {

inline const char *const kRefresco = "d0000000-0000-4000-8000-000000000101";

class QuotationsStandIn : public CustomersStandIn
{
protected:
    // A manager's new quotation for Rosa: two soft drinks at a quoted price and a free concept.
    std::shared_ptr<QuotationForm> rosasQuotation()
    {
        // Its total is 2 × 15 + 250 = 280, a figure the tests rely on. One line comes from a
        // catalog row and the other has no product behind it, so both kinds go through saving and
        // charging.
        auto form = std::make_shared<QuotationForm>(newQuotationForm(*session, u"Demo"_s, {}));
        form->customerId = QString::fromLatin1(kRosa);
        form->customerName = u"Rosa"_s;
        form->lines = {
            lineFromCatalogRow(Json{
                {"tipo", "producto"}, {"id", kRefresco}, {"nombre", "Refresco"}, {"precio", 18}}),
            makeQuotationLine(u"Instalación"_s, std::nullopt, std::nullopt, std::nullopt, 250)};
        form->lines[0].quantityText = u"2"_s;
        // Replaces the catalog price of 18 with the quoted 15.
        form->lines[0].unitPriceText = u"15.00"_s;
        // No editor page loads this form, so the flag is cleared by hand.
        form->loading = false;
        return form;
    }

    // Saving writes its result into the form itself: the id and the stored row. That is why a
    // second save of the same form updates, while a new form makes another quotation. A refused
    // save throws out of here; an empty string means that the form got no id.
    QString save(const std::shared_ptr<QuotationForm> &form)
    {
        QuotationBackend quotations(*backend);
        TestSupport::runTask(quotations.saveQuotation(form, session));
        return form->quotationId.value_or(QString());
    }

    // The count comes back as text, so compare it with "1" and not 1. The table name is pasted
    // into the SQL, so pass literals.
    std::string count(const char *table) const
    {
        return db->scalar(std::string("SELECT count(*) FROM ") + table);
    }
};

TEST_F(QuotationsStandIn, SaveTwiceReactivateAndDelete)
{
    signInAs("admin");
    auto form = rosasQuotation();
    const QString id = save(form);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(form->storedRow);
    EXPECT_EQ(Core::number(*form->storedRow, "total"), 280);
    const qint64 folio = qint64(Core::number(*form->storedRow, "folio"));

    // The second save updates the same quotation, with the days of validity of the form.
    form->validityDaysText = u" 10 "_s;
    form->lines.removeLast();
    EXPECT_EQ(save(form), id);
    EXPECT_EQ(count("cotizaciones"), "1");
    // The first save stored two detail lines. One left means that saving again replaces the lines
    // instead of adding to them.
    EXPECT_EQ(count("cotizacion_detalle"), "1");
    EXPECT_EQ(qint64(Core::number(*form->storedRow, "folio")), folio);
    EXPECT_EQ(Core::number(*form->storedRow, "dias_vigencia"), 10);

    // Expired: reactivation makes it valid for 30 days from now.
    db->exec("UPDATE cotizaciones SET creado_en = now() - interval '20 days'");
    QuotationBackend quotations(*backend);
    // A fresh form, because the old one still holds the row as it was before the UPDATE.
    auto reopened = std::make_shared<QuotationForm>();
    TestSupport::runTask(quotations.loadStoredQuotation(reopened, id));
    EXPECT_TRUE(isQuotationExpired(*reopened, QDateTime::currentDateTimeUtc()));
    const Json row = TestSupport::runTask(quotations.reactivateQuotation(id));
    // 29 and not 30 leaves room for the time that passes during the test, and still tells the new
    // 30 days from the 10 the form had asked for.
    EXPECT_GT(backendTime(row, "vence_en"), QDateTime::currentDateTimeUtc().addDays(29));

    TestSupport::runTask(quotations.deleteQuotation(id));
    EXPECT_EQ(count("cotizaciones"), "0");
    EXPECT_EQ(count("cotizacion_detalle"), "0");
}

TEST_F(QuotationsStandIn, ACashierCannotSaveButLoadsTheList)
{
    signInAs("admin");
    const QString id = save(rosasQuotation());
    signInAs("cajero");
    QuotationBackend quotations(*backend);
    // The form is complete and would save for an admin, so the role is what makes this throw. The
    // single row found next shows that the refused save stored nothing.
    EXPECT_ANY_THROW(TestSupport::runTask(quotations.saveQuotation(rosasQuotation(), session)));
    const Json rows = TestSupport::runTask(quotations.loadQuotations(Core::tenantId(*session)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Core::text(rows[0], "id"), id);
    EXPECT_EQ(quotationStatus(rows[0], QDateTime::currentDateTimeUtc()), u"vigente"_s);
}

// Follows one quotation from the register's list into the cart, through the sale and the charge
// mark, and back to both lists. Each step takes its input from the one before, so the order can't
// be changed.
TEST_F(QuotationsStandIn, ChargedAtTheRegisterTheListShowsItCharged)
{
    signInAs("admin");
    auto form = rosasQuotation();
    const QString id = save(form);
    QuotationBackend quotations(*backend);
    const Json chargeable = TestSupport::runTask(quotations.loadChargeableQuotations(
        Core::tenantId(*session), QDateTime::currentDateTimeUtc()));
    ASSERT_EQ(chargeable.size(), 1u);

    Sale::Cart cart(clock);
    TestSupport::runTask(addQuotationToCart(QuotationBackend(*backend), &cart, chargeable[0]));
    ASSERT_EQ(cart.lineCount(), 2);
    EXPECT_EQ(cart.quotationId(), id);
    ASSERT_TRUE(cart.customer());
    EXPECT_EQ(Core::text(*cart.customer(), "id"), QString::fromLatin1(kRosa));
    // A free concept has no product to identify it, so its cart line carries the folio: with folio
    // 7 it reads "Instalación (COT-0007)".
    EXPECT_EQ(
        cart.line(1).description,
        quotationFolio(qint64(Core::number(chargeable[0], "folio"))).prepend(u"Instalación ("_s) +
            u')');

    // The sale the register makes of it, then the charge mark it reports.
    const QString sale = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Json lines = Json::array();
    for (const Sale::CartLine &line : cart.lines())
        lines.push_back(Sale::cartLineToSaleJson(line));
    Json document = {
        {"id", Core::toStd(sale)},
        {"sucursal_id", kDemoBranch},
        {"caja_id", kDemoRegister},
        {"cliente_id", kRosa},
        {"origen", "online"},
        {"creado_en", Core::toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))},
        {"lineas", lines},
        {"pagos", Json::array({{{"metodo", "efectivo"}, {"monto", 1000}}})},
        {"cotizacion_id", Core::toStd(id)}};
    // The sale is registered before the quotation is marked, because the mark names the sale by
    // its id.
    TestSupport::runTask(backend->rpc(u"registrar_venta"_s, Json{{"p_venta", document}}));
    TestSupport::runTask(
        backend->rpc(u"marcar_cotizacion_cobrada"_s,
                     Json{{"p_id", Core::toStd(id)}, {"p_venta", Core::toStd(sale)}}));

    const Json rows = TestSupport::runTask(quotations.loadQuotations(Core::tenantId(*session)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(quotationStatus(rows[0], QDateTime::currentDateTimeUtc()), u"cobrada"_s);
    // A charged quotation stays in the full list but is no longer offered to the register, which
    // keeps it from being charged twice.
    EXPECT_TRUE(TestSupport::runTask(quotations.loadChargeableQuotations(
                                         Core::tenantId(*session), QDateTime::currentDateTimeUtc()))
                    .empty());
}

TEST_F(QuotationsStandIn, AFailedDetailReadLeavesTheCartUntouched)
{
    signInAs("admin");
    const QString id = save(rosasQuotation());
    StandIn::Fault fault;
    fault.status = 500;
    // Set after the save, so that just the later read of the detail lines meets the 500.
    gateway->injectFault(u"/rest/v1/cotizacion_detalle"_s, fault);

    Sale::Cart cart(clock);
    const Json row = {{"id", Core::toStd(id)}, {"folio", 1}, {"cliente_id", kRosa}};
    EXPECT_ANY_THROW(
        TestSupport::runTask(addQuotationToCart(QuotationBackend(*backend), &cart, row)));
    // Lines, quotation and customer are each checked, since a cart with one of them set would tie
    // the next sale to a quotation that was not loaded.
    EXPECT_TRUE(cart.cartIsEmpty());
    EXPECT_FALSE(cart.quotationId());
    EXPECT_FALSE(cart.customer());
}

TEST_F(QuotationsStandIn, TheJobDeletesQuotationsAWeekAfterTheyExpired)
{
    signInAs("admin");
    const QString expired8 = save(rosasQuotation());
    const QString expired6 = save(rosasQuotation());
    // Created 38 days ago with 30 days of validity: expired about 8 days ago; the other about 6.
    db->exec("UPDATE cotizaciones SET creado_en = now() - interval '38 days' WHERE id = '" +
             expired8.toStdString() + "'");
    db->exec("UPDATE cotizaciones SET creado_en = now() - interval '36 days' WHERE id = '" +
             expired6.toStdString() + "'");
    gateway->runPeriodicJobs();
    // Joining the ids into one string checks the number of rows and which one is left: two rows
    // would give a list with a comma, and none would not match.
    EXPECT_EQ(db->scalar("SELECT string_agg(id::text, ',') FROM cotizaciones"),
              expired6.toStdString());

    // Moving the stand-in's clock two days on lets the other go too.
    gateway->setClockOffset(2 * 24 * 3600);
    gateway->runPeriodicJobs();
    gateway->setClockOffset(0);
    EXPECT_EQ(count("cotizaciones"), "0");
}

} // namespace
