#include "core/backend/backend.h"
#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/format/money.h"
#include "core/store/localstore.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/quotations/quotationform.h"
#include "sale/cart/cart.h"
#include "sale/cart/cartline.h"

#include "standinworld.h"
#include "support.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

const char *const Tenant = TestSupport::kDemoTenant;
const char *const Branch = TestSupport::kDemoBranch;

// A priced pair as the register and the editor hold it: thousandths of a unit and cents.
struct Pair
{
    std::int64_t thousandths;
    std::int64_t cents;
    double quantity() const { return double(thousandths) / 1000.0; }
    double price() const { return double(cents) / 100.0; }
};

// Cents of thousandths × cents rounded as exact decimals, halves away from zero (what a backend
// rounding the exact product stores).
std::int64_t exactDecimalCents(std::int64_t hundredThousandths)
{
    return (hundredThousandths + 500) / 1000;
}

bool roundingDisagrees(const Pair &p)
{
    const double register_ = Core::roundToCents(p.quantity() * p.price());
    return std::llround(register_ * 100.0) != exactDecimalCents(p.thousandths * p.cents);
}

// The grid of quantities 0.001–5.000 and prices $1.00–$500.00, thinned out; the pairs on which
// rounding the exact decimal and the register's double-precision rule give different cents come
// first, so the sweep is made of the cases a backend rounding differently would get wrong.
std::vector<Pair> sweepPairs(std::size_t wanted)
{
    std::vector<Pair> differing, agreeing;
    for (std::int64_t q = 1; q <= 5000; q += 3)
        for (std::int64_t c = 100; c <= 50000; c += 13) {
            const Pair p{q, c};
            (roundingDisagrees(p) ? differing : agreeing).push_back(p);
        }
    std::vector<Pair> out;
    for (std::size_t i = 0; i < differing.size() && out.size() < wanted * 9 / 10;
         i += std::max<std::size_t>(1, differing.size() / wanted))
        out.push_back(differing[i]);
    for (std::size_t i = 0; out.size() < wanted && i < agreeing.size(); i += agreeing.size() / 97)
        out.push_back(agreeing[i]);
    return out;
}

Sale::CartLine conceptLine(double quantity, double price, double discount = 0)
{
    Sale::CartLine line;
    line.kind = Sale::LineKind::Concept;
    line.itemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    line.description = u"Granel"_s;
    line.unitPrice = price;
    line.listPrice = price;
    line.quantity = quantity;
    line.manualDiscount = discount;
    return line;
}

Customers::QuotationLine quotationLine(double quantity, double price, double discount = 0)
{
    Customers::QuotationLine line = Customers::makeQuotationLine(
        u"Material"_s, std::nullopt, std::nullopt, std::nullopt, price, QString());
    line.quantityText = Customers::shortestNumberText(quantity);
    line.unitPriceText = Customers::shortestNumberText(price);
    line.discountText = Customers::shortestNumberText(discount);
    return line;
}

// The demo business's master account against the stand-in on its own database.
class MoneyAgreement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        world = std::make_unique<TestSupport::StandInWorld>();
        world->device.signIn();
        backend = world->device.backend.get();
    }

    void TearDown() override { world.reset(); }

    // Registers the lines as one card sale paid with the register's total; yields the stored
    // sale and its line amounts in order.
    std::pair<Core::Json, std::vector<double>>
    registerSale(const std::vector<Sale::CartLine> &lines, double paid)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Core::Json wireLines = Core::Json::array();
        for (const Sale::CartLine &line : lines)
            wireLines.push_back(Sale::cartLineToSaleJson(line));
        const Core::Json document = {
            {"id", id.toStdString()},
            {"sucursal_id", Branch},
            {"origen", "online"},
            {"lineas", wireLines},
            {"pagos", Core::Json::array({{{"metodo", "tarjeta"}, {"monto", paid}}})}};
        runTask(backend->rest().rpc(u"registrar_venta"_s, {{"p_venta", document}}));
        const Core::Json sale =
            runTask(backend->rest().run(backend->rest()
                                            .from(u"ventas"_s)
                                            .select(u"total,pagado,observaciones"_s)
                                            .eq(u"id"_s, id)
                                            .single()));
        const Core::Json rows = runTask(backend->rest().run(backend->rest()
                                                                .from(u"venta_detalle"_s)
                                                                .select(u"importe"_s)
                                                                .eq(u"venta_id"_s, id)
                                                                .order(u"orden"_s)));
        std::vector<double> amounts;
        for (const Core::Json &row : rows)
            amounts.push_back(Core::number(row, "importe"));
        return {sale, amounts};
    }

    // Saves the form's lines as a quotation (with IVA when the form says so); yields its id.
    QString storeQuotation(const Customers::QuotationForm &form)
    {
        const Core::Json datos = {{"cliente_nombre", "Obra Norte"}, {"con_iva", form.withIva}};
        const Core::Json id = runTask(backend->rest().rpc(
            u"guardar_cotizacion"_s, {{"p_tenant", Tenant},
                                      {"p_id", nullptr},
                                      {"p_datos", datos},
                                      {"p_lineas", Customers::quotationLines(form)}}));
        return Core::fromStd(id.get<std::string>());
    }

    // Saves the form's lines as a quotation with IVA; yields the stored header.
    Core::Json saveQuotation(const Customers::QuotationForm &form)
    {
        const QString id = storeQuotation(form);
        return runTask(backend->rest().run(backend->rest()
                                               .from(u"cotizaciones"_s)
                                               .select(u"subtotal,descuento,iva,total"_s)
                                               .eq(u"id"_s, id)
                                               .single()));
    }

    // What the editor shows and what the stored quotation shows, figure by figure.
    void expectQuotationAgrees(const Customers::QuotationForm &form, const Core::Json &stored)
    {
        using Core::formatMoney;
        EXPECT_EQ(formatMoney(Core::number(stored, "subtotal")),
                  formatMoney(Customers::quotationSubtotal(form)));
        EXPECT_EQ(formatMoney(Core::number(stored, "descuento")),
                  formatMoney(Customers::quotationDiscounts(form)));
        EXPECT_EQ(formatMoney(Core::number(stored, "iva")),
                  formatMoney(Customers::quotationIva(form)));
        EXPECT_EQ(formatMoney(Core::number(stored, "total")),
                  formatMoney(Customers::quotationTotal(form)));
    }

    std::unique_ptr<TestSupport::StandInWorld> world;
    Backend::BackendClient *backend = nullptr;
};

TEST_F(MoneyAgreement, SalesStoreTheRegistersCentsOnEverydayFigures)
{
    struct Case
    {
        const char *name;
        double quantity, price, discount;
        const char *shown; // the register's line amount
    };
    const Case cases[] = {
        {"half a kilo at $1.13", 0.5, 1.13, 0, "$0.56"},
        {"a kilo and a half at $1.13", 1.5, 1.13, 0, "$1.69"},
        {"10 % off $26.75", 1, 26.75, Core::roundToCents(10 * 26.75 / 100.0), "$24.07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Sale::CartLine line = conceptLine(c.quantity, c.price, c.discount);
        const double total = Sale::cartSubtotal({line});
        EXPECT_EQ(Core::formatMoney(total), QString::fromUtf8(c.shown));
        const auto [sale, amounts] = registerSale({line}, total);
        ASSERT_EQ(amounts.size(), 1u);
        EXPECT_EQ(Core::formatMoney(amounts[0]), QString::fromUtf8(c.shown));
        EXPECT_EQ(Core::formatMoney(Core::number(sale, "total")), QString::fromUtf8(c.shown));
        // Paid in full by card: nothing is missing.
        EXPECT_EQ(sale["observaciones"], Core::Json::array());
    }
}

TEST_F(MoneyAgreement, QuotationsStoreTheEditorsFigures)
{
    Customers::QuotationForm form;
    form.withIva = true;
    form.lines = {quotationLine(0.375, 1103.75)};
    EXPECT_EQ(Core::formatMoney(Customers::quotationIva(form)), u"$66.22"_s);
    expectQuotationAgrees(form, saveQuotation(form));
}

// The editor and the backend refuse the same discounts: both compare the rounded figures.
TEST_F(MoneyAgreement, QuotationDiscountChecksAgreeWithTheEditor)
{
    struct Case
    {
        const char *name;
        double quantity, price, discount;
    };
    const Case cases[] = {
        {"the whole line of a double's product", 1.15, 100, 115},
        {"a cent more", 1.15, 100, 115.01},
        {"the rounded whole line", 0.375, 1103.75, 413.91},
        {"a cent more than the rounded line", 0.375, 1103.75, 413.92},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Customers::QuotationForm form;
        form.customerName = u"Obra Norte"_s;
        form.lines = {quotationLine(c.quantity, c.price, c.discount)};
        form.lines[0].description = u"Material"_s;
        const std::optional<QString> editor = Customers::validateQuotation(form);
        QString backendSays;
        try {
            saveQuotation(form);
        } catch (const Core::BackendError &refused) {
            backendSays = refused.message();
        }
        EXPECT_EQ(backendSays.toStdString(), editor.value_or(QString()).toStdString());
    }
}

// Every line of a sale over the grid is stored with the register's line amount, and the sale with
// its total; every quotation of one priced pair (with IVA, some with a discount) with the editor's
// subtotal, IVA and total.
TEST_F(MoneyAgreement, SweepOverQuantitiesAndPricesShowsNoDifference)
{
    const std::vector<Pair> pairs = sweepPairs(900);
    ASSERT_GT(pairs.size(), 800u);
    std::vector<Sale::CartLine> lines;
    for (const Pair &p : pairs)
        lines.push_back(conceptLine(p.quantity(), p.price()));
    const double total = Sale::cartSubtotal(lines);
    const auto [sale, amounts] = registerSale(lines, total);
    ASSERT_EQ(amounts.size(), lines.size());
    int differing = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Core::formatMoney(amounts[i]) != Core::formatMoney(Sale::cartLineTotal(lines[i])))
            ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Core::formatMoney(Core::number(sale, "total")), Core::formatMoney(total));
    EXPECT_EQ(sale["observaciones"], Core::Json::array());

    for (std::size_t i = 0; i < pairs.size(); i += 12) {
        const Pair &p = pairs[i];
        SCOPED_TRACE(std::to_string(p.thousandths) + " thousandths at " + std::to_string(p.cents) +
                     " cents");
        Customers::QuotationForm form;
        form.withIva = true;
        const double discount = i % 24 == 0 ? Core::roundToCents(p.quantity() * p.price() / 3) : 0;
        form.lines = {quotationLine(p.quantity(), p.price(), discount)};
        expectQuotationAgrees(form, saveQuotation(form));
    }
}

// A quotation with IVA of weighed lines, charged at the register (a cart without promotions),
// charges the quoted total to the cent: the cart rounds each line where the quotation sums them
// first, and its IVA line takes up that difference.
TEST_F(MoneyAgreement, ChargedQuotationsChargeTheQuotedTotal)
{
    const std::vector<Pair> pairs = sweepPairs(240);
    constexpr std::size_t perQuotation = 3;
    int charged = 0, roundedApart = 0, differing = 0;
    for (std::size_t first = 0; first + perQuotation <= pairs.size(); first += perQuotation) {
        Customers::QuotationForm form;
        form.withIva = true;
        for (std::size_t i = first; i < first + perQuotation; ++i) {
            const Pair &p = pairs[i];
            const double discount =
                i % 7 == 0 ? Core::roundToCents(p.quantity() * p.price() / 4) : 0;
            form.lines.append(quotationLine(p.quantity(), p.price(), discount));
        }
        const QString id = storeQuotation(form);
        const Core::Json header = runTask(backend->rest().run(
            backend->rest()
                .from(u"cotizaciones"_s)
                .select(u"id,folio,cliente_id,con_iva,iva,subtotal,descuento,total"_s)
                .eq(u"id"_s, id)
                .single()));
        Sale::Cart cart(world->clock);
        runTask(
            Customers::addQuotationToCart(Customers::QuotationBackend(*backend), &cart, header));
        ASSERT_EQ(cart.lineCount(), qsizetype(perQuotation + 1));
        ++charged;
        // The lines alone, as the cart rounds them, against the quotation's own sums.
        const std::vector<Sale::CartLine> quoted(cart.lines().begin(), cart.lines().end() - 1);
        if (Core::formatMoney(Sale::cartSubtotal(quoted)) !=
            Core::formatMoney(Core::number(header, "subtotal") - Core::number(header, "descuento")))
            ++roundedApart;
        if (Core::formatMoney(cart.cartTotal()) != Core::formatMoney(Core::number(header, "total")))
            ++differing;
    }
    EXPECT_GE(charged, 70);
    EXPECT_GT(roundedApart, charged / 10); // the sweep is made of the cases that need the cent
    EXPECT_EQ(differing, 0);
}

} // namespace
