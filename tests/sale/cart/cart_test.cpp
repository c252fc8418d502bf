/*
 * Exercises the cart through its public calls and compares the resulting lines, promotion marks
 * and money figures with values worked out by hand. The fixture ties a cart to a fake clock, so
 * time moves only when a test sets it. Adding a line runs the promotion engine at once, while
 * setters such as the one for the customer store their value silently until a recompute. While a
 * charge is running the cart refuses changes, and the way the charge ends decides whether the
 * lines stay. The record tests at the end need no cart: they pass single lines and payments to
 * free functions and compare the exact JSON text.
 */
#include "sale/cart/cart.h"

#include "fakeclock.h"
#include "salefixtures.h"
#include "support.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace SaleTest;
using Sale::Cart;
using Sale::CartLine;
using Sale::LineKind;
using Sale::PaymentLine;
using Sale::PaymentMethod;
using Sale::PromotionRecord;

namespace {

// A cart at a mid-2025 weekday noon.
struct CartFixture : ::testing::Test
{
    // Declared before the cart because members are built in this order and destroyed in reverse.
    // The cart reads this same clock again on later recomputes, so the clock has to outlive it.
    TestSupport::FakeClock clock{noon()};
    Cart cart{clock};
};

CartLine booking(LineKind kind, const char *id, double price)
{
    // Starts from a product line, so the id, the price and the default quantity of 1 come from
    // there and only the kind differs. Merge tests can thus compare kinds without another field
    // interfering.
    CartLine line = product(id, price);
    line.kind = kind;
    return line;
}

CartLine noted(CartLine line, std::optional<QString> note)
{
    // The optional keeps two states apart that look alike on screen: no value means no note, while
    // an empty string is a note with no text. Merging treats them as different.
    line.note = std::move(note);
    return line;
}

CartLine covered(CartLine line)
{
    // A line with this id set counts as paid by the membership: its total becomes 0 although its
    // gross stays, and the engine gives it no promotion.
    line.customerMembershipId = u"cm1"_s;
    return line;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Adding and merging lines.

struct MergeCase
{
    const char *name;
    std::vector<CartLine> added;
    // Its length is also the expected number of lines, so a row with two adds and one quantity
    // states that they merged.
    std::vector<double> quantities; // of the lines that result, in order
};

// Two lines merge when item, kind, note and membership cover agree, and the quantities add up.
// Appointments and memberships differ: a repeat is dropped, so the quantity stays at 1, and for an
// appointment the cover is not compared.
TEST(CartAddCartLine, MergesEqualItems)
{
    CartLine pricier = product("a", 99, 1);
    pricier.manualDiscount = 5;
    // In the empty note row the first line has an empty note, the second has none and opens its
    // own line, and the third goes back to the first, giving 2 and 1. In the row with the product
    // added again after another one, 1 + 4 gives 5 on the first line and the order of lines stays
    // as it was.
    const MergeCase cases[] = {
        {"same product, same note",
         {noted(product("a", 10), u"grande"_s), noted(product("a", 10, 2), u"grande"_s)},
         {3}},
        {"same product, no notes", {product("a", 10), product("a", 10, 0.25)}, {1.25}},
        {"different notes",
         {noted(product("a", 10), u"grande"_s), noted(product("a", 10), u"chica"_s)},
         {1, 1}},
        {"a note and no note", {noted(product("a", 10), u"grande"_s), product("a", 10)}, {1, 1}},
        {"an empty note is a note, not none",
         {noted(product("a", 10), u""_s), product("a", 10), noted(product("a", 10), u""_s)},
         {2, 1}},
        {"same id, other kind",
         {product("a", 10), withKind(product("a", 10), LineKind::Service)},
         {1, 1}},
        {"merges into the first equal line only",
         {product("a", 10), product("b", 10), product("a", 10, 4)},
         {5, 1}},
        {"an appointment twice is charged once",
         {booking(LineKind::Appointment, "c1", 500), booking(LineKind::Appointment, "c1", 500)},
         {1}},
        {"a membership twice is sold once",
         {booking(LineKind::Membership, "m1", 900), booking(LineKind::Membership, "m1", 900)},
         {1}},
        {"an appointment covered by a membership is still the same appointment",
         {covered(booking(LineKind::Appointment, "c1", 500)),
          booking(LineKind::Appointment, "c1", 500)},
         {1}},
        {"a product never merges into a covered line",
         {covered(product("a", 10)), product("a", 10)},
         {1, 1}},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock and cart for each row, because lines left from the previous row would merge
        // with the next ones.
        TestSupport::FakeClock clock{noon()};
        Cart cart{clock};
        for (const CartLine &line : c.added)
            cart.addCartLine(line);
        // The count has to match before the loop below, which would otherwise index lines that do
        // not exist. The cast brings the unsigned vector size to the signed type of the line
        // count.
        ASSERT_EQ(cart.lineCount(), qsizetype(c.quantities.size()));
        for (std::size_t i = 0; i < c.quantities.size(); ++i)
            EXPECT_DOUBLE_EQ(cart.line(qsizetype(i)).quantity, c.quantities[i]);
    }
}

// Price and manual discount take no part in deciding whether lines are equal. The second line, at
// 99 with 7 off, adds only its quantity, so the cashier's 10 with 2 off survives and the quantity
// becomes 2.
TEST_F(CartFixture, AMergedLineKeepsItsOwnPriceAndDiscount)
{
    cart.addCartLine(product("a", 10));
    cart.editLine(0, [](CartLine &line) { line.manualDiscount = 2; });
    CartLine other = product("a", 99);
    other.manualDiscount = 7;
    cart.addCartLine(other);
    ASSERT_EQ(cart.lineCount(), 1);
    EXPECT_EQ(cart.line(0).unitPrice, 10);
    EXPECT_EQ(cart.line(0).manualDiscount, 2);
    EXPECT_EQ(cart.line(0).quantity, 2);
}

TEST_F(CartFixture, SettingQuantities)
{
    // The first line starts with a gross of 10 x 5 = 50, so a manual discount of 30 fits until the
    // quantity is lowered.
    cart.addCartLines({product("a", 10, 5), product("b", 10)});
    cart.editLine(0, [](CartLine &line) { line.manualDiscount = 30; });

    cart.setLineQuantity(0, 2); // gross 20: the manual discount of 30 comes down to it
    EXPECT_EQ(cart.line(0).quantity, 2);
    EXPECT_EQ(cart.line(0).manualDiscount, 20);
    cart.setLineQuantity(0, 4); // raising does not give the discount back
    EXPECT_EQ(cart.line(0).manualDiscount, 20);

    // A quantity of zero or less removes the line instead of storing it. The indexes after it move
    // down, so callers must not keep an index across this call.
    cart.setLineQuantity(1, -1);
    ASSERT_EQ(cart.lineCount(), 1);
    cart.setLineQuantity(0, 0);
    EXPECT_TRUE(cart.cartIsEmpty());
}

TEST_F(CartFixture, ListenersHearOncePerChange)
{
    // The spy records signals as they are emitted, in the same thread, so its count is final as
    // soon as the change returns.
    QSignalSpy spy(&cart, &Cart::changed);
    const auto step = [&](const char *name, const std::function<void()> &change, int heard) {
        SCOPED_TRACE(name);
        // Drops what earlier steps recorded, so the count belongs to this step alone. The steps
        // still share one cart and build on each other's lines, so their order matters.
        spy.clear();
        change();
        EXPECT_EQ(spy.count(), heard);
    };
    step(
        "add", [&] { cart.addCartLine(product("a", 10)); }, 1);
    step(
        "add a merging line", [&] { cart.addCartLine(product("a", 10)); }, 1);
    // A batch is announced once after its last line. One signal for each line would make listeners
    // redraw for half-added batches.
    step(
        "add three at once",
        [&] {
            cart.addCartLines({product("b", 1), product("c", 1), product("d", 1)});
        },
        1);
    step(
        "quantity", [&] { cart.setLineQuantity(0, 3); }, 1);
    step(
        "edit", [&] { cart.editLine(1, [](CartLine &line) { line.unitPrice = 2; }); }, 1);
    step(
        "remove", [&] { cart.removeCartLine(1); }, 1);
    // These setters only store values. A caller that sets a customer, discount or promotions has
    // to recompute afterwards, or listeners are not told and the marks on the lines stay old.
    step(
        "setters alone",
        [&] {
            cart.setCustomer(json(R"({"id":"c","puntos":3})"));
            cart.setSaleDiscount(1);
            cart.setQuotationId(u"q"_s);
            cart.setPromotions({promotion(R"({"tipo":"porcentaje","valor":5})")});
        },
        0);
    step(
        "recompute", [&] { cart.recomputeCart(); }, 1);
    step(
        "clear", [&] { cart.clearCart(); }, 1);
}

// Customer, quotation and sale discount belong to one sale and go with it, but promotions serve
// the next sale too. The proof is the line added at the end: it gets 10 percent of 100 without the
// promotions being set again.
TEST_F(CartFixture, ClearingEmptiesTheSaleButKeepsThePromotions)
{
    cart.setPromotions({promotion(R"({"tipo":"porcentaje","valor":10})")});
    cart.setCustomer(json(R"({"id":"c1","nombre":"Ana","puntos":7})"));
    cart.setQuotationId(u"q1"_s);
    cart.addCartLine(product("a", 100));
    cart.setSaleDiscount(5);
    cart.recomputeCart();

    cart.clearCart();

    EXPECT_TRUE(cart.cartIsEmpty());
    EXPECT_FALSE(cart.customer().has_value());
    EXPECT_FALSE(cart.quotationId().has_value());
    EXPECT_EQ(cart.saleDiscount(), 0);
    ASSERT_EQ(cart.promotions().size(), 1u);
    cart.addCartLine(product("a", 100));
    EXPECT_EQ(cart.line(0).promotionDiscount, 10);
}

// The engine's marks follow the clock and customer of the latest recompute, not those of the add.
struct FrozenChange
{
    const char *name;
    // Takes the cart as an argument instead of capturing it, so the table can be built before the
    // charge starts.
    std::function<void(Cart &)> change;
};

// A cart being charged is the sale the cashier was paid for: nothing adds to it or changes it until
// the charge ends, and a second charge does not start. A stored sale empties it; a refused one
// leaves it as it was, open to changes again.
TEST_F(CartFixture, ACartBeingChargedTakesNoChange)
{
    // The values differ from the cart's own, so a change that slipped through would show: a
    // quantity of 7 would make the total 70, and a sale discount of 5 would make it 15 instead of
    // 20.
    const FrozenChange changes[] = {
        {"add", [](Cart &c) { c.addCartLine(product("otro", 5)); }},
        {"add several", [](Cart &c) { c.addCartLines({product("otro", 5)}); }},
        {"quantity", [](Cart &c) { c.setLineQuantity(0, 7); }},
        {"remove", [](Cart &c) { c.removeCartLine(0); }},
        {"edit", [](Cart &c) { c.editLine(0, [](CartLine &l) { l.unitPrice = 1; }); }},
        {"empty", [](Cart &c) { c.clearCart(); }},
        {"customer",
         [](Cart &c) {
             c.setCustomer(Core::Json{{"id", "c9"}});
         }},
        {"quotation", [](Cart &c) { c.setQuotationId(u"q9"_s); }},
        {"sale discount", [](Cart &c) { c.setSaleDiscount(5); }},
    };
    cart.addCartLine(product("p1", 10, 2));
    ASSERT_TRUE(cart.startCharging());
    // The refusal is reported by the return value, which is what keeps one cart from being charged
    // twice at the same time.
    EXPECT_FALSE(cart.startCharging());
    for (const FrozenChange &c : changes) {
        SCOPED_TRACE(c.name);
        c.change(cart);
        // Setters take full effect only on a recompute, so one follows each attempt. It must
        // itself leave the cart being charged as it was.
        cart.recomputeCart();
        ASSERT_EQ(cart.lineCount(), 1);
        EXPECT_EQ(cart.line(0).itemId, u"p1"_s);
        EXPECT_DOUBLE_EQ(cart.line(0).quantity, 2);
        EXPECT_DOUBLE_EQ(cart.cartTotal(), 20);
        EXPECT_FALSE(cart.customer());
        EXPECT_FALSE(cart.quotationId());
    }

    // The argument says whether the sale was stored. False unlocks the cart with its line kept, so
    // the cashier can go on; true, further down, unlocks it and empties it.
    cart.finishCharging(false);
    EXPECT_FALSE(cart.charging());
    EXPECT_EQ(cart.lineCount(), 1);
    cart.addCartLine(product("p2", 1));
    EXPECT_EQ(cart.lineCount(), 2);

    ASSERT_TRUE(cart.startCharging());
    cart.finishCharging(true);
    EXPECT_TRUE(cart.cartIsEmpty());
    EXPECT_FALSE(cart.charging());
}

TEST_F(CartFixture, RecomputeFollowsTheClockAndTheCustomer)
{
    // At noon without a customer only the hour window can apply. One minute past its last minute
    // it stops, but the line keeps the old mark until the recompute.
    cart.setPromotions(
        {promotion(R"({"tipo":"porcentaje","valor":10,"hora_inicio":"09:00","hora_fin":"13:00"})",
                   "window"),
         promotion(R"({"tipo":"lealtad","n":5})", "loyal")});
    cart.addCartLine(product("a", 100));
    EXPECT_EQ(appliedId(cart.line(0)), "window");

    clock.set(at(2025, 6, 11, 13, 1));
    cart.recomputeCart();
    EXPECT_EQ(appliedId(cart.line(0)), "none");

    // The clock stays at 13:01 here, so the window promotion no longer competes and the result
    // depends on points alone. Points are cut to whole numbers: 5.9 counts as 5 and reaches the 5
    // required, while 4.99 counts as 4 and does not.
    const struct
    {
        const char *customer;
        const char *applied;
    } customers[] = {
        {R"({"id":"c","puntos":5})", "loyal"},
        {R"({"id":"c","puntos":5.9})", "loyal"},
        {R"({"id":"c","puntos":4.99})", "none"},
        {R"({"id":"c"})", "none"}, // no points recorded: 0
    };
    for (const auto &c : customers) {
        SCOPED_TRACE(c.customer);
        cart.setCustomer(json(c.customer));
        cart.recomputeCart();
        EXPECT_EQ(appliedId(cart.line(0)), c.applied);
    }
    // Removing the customer has to take the reward away as well, so a free unit earned by one
    // customer cannot stay on the sale for another.
    cart.setCustomer(std::nullopt);
    cart.recomputeCart();
    EXPECT_EQ(appliedId(cart.line(0)), "none");
}

// ------------------------------------------------------------------------------------------------
// Money figures.

struct LineTotalCase
{
    const char *name;
    CartLine line;
    double gross;
    double deposit;
    double total;
};

// The total is the gross less both discounts and the deposit share. The gross is rounded to cents
// first, and the share is limited so that the total stops at zero.
TEST(CartLineTotal, GrossDepositAndTotal)
{
    const auto with = [](CartLine line, double manual, double promotion, double paid) {
        line.manualDiscount = manual;
        line.promotionDiscount = promotion;
        line.depositPaid = paid;
        return line;
    };
    // An appointment of 500 with discounts of 100 and 50 has 350 left, so only 350 of the 400 paid
    // counts and the total is 0. A covered line keeps its gross of 500, but none of its deposit is
    // used because nothing is owed.
    const LineTotalCase cases[] = {
        {"plain", product("a", 25.5, 3), 76.5, 0, 76.5},
        {"gross rounded half away from zero", product("a", 0.25, 0.5), 0.13, 0, 0.13},
        {"gross rounds to cents", product("a", 19.99, 0.333), 6.66, 0, 6.66},
        {"appointment of 500 with 200 paid",
         with(booking(LineKind::Appointment, "c", 500), 0, 0, 200), 500, 200, 300},
        {"deposit larger than what is left",
         with(booking(LineKind::Appointment, "c", 500), 100, 50, 400), 500, 350, 0},
        {"negative deposit counts as none",
         with(booking(LineKind::Appointment, "c", 500), 0, 0, -10), 500, 0, 500},
        {"manual and promotion discounts", with(product("a", 10, 3), 2, 3.5, 0), 30, 0, 24.5},
        {"covered by a membership",
         with(covered(booking(LineKind::Appointment, "c", 500)), 0, 0, 200), 500, 0, 0},
    };
    for (const LineTotalCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Sale::cartLineGross(c.line), c.gross);
        EXPECT_DOUBLE_EQ(Sale::depositShare(c.line), c.deposit);
        EXPECT_DOUBLE_EQ(Sale::cartLineTotal(c.line), c.total);
    }
}

TEST_F(CartFixture, SubtotalTotalAndTheCappedSaleDiscount)
{
    // Amounts such as 0.1 and 0.2 have no exact binary form, so the subtotal is compared as a
    // rounded figure and not as a raw sum.
    cart.addCartLines({product("a", 0.1, 1), product("b", 0.2, 1), product("c", 49.7, 1)});
    EXPECT_DOUBLE_EQ(cart.cartSubtotal(), 50);

    cart.setSaleDiscount(12.125);
    EXPECT_DOUBLE_EQ(cart.cartTotal(), 37.88); // 37.875 rounds half away from zero

    cart.addCartLine(product("d", 30));
    // Equal to the subtotal of 80, so it is accepted in full and the sale becomes free. Removing a
    // line later lowers the discount itself to 50, which keeps the total from going negative.
    cart.setSaleDiscount(80);
    cart.recomputeCart();
    EXPECT_EQ(cart.saleDiscount(), 80);
    cart.removeCartLine(3); // the subtotal drops to 50
    EXPECT_EQ(cart.saleDiscount(), 50);
    EXPECT_EQ(cart.cartTotal(), 0);

    cart.setSaleDiscount(-5); // never a surcharge
    cart.recomputeCart();
    EXPECT_EQ(cart.saleDiscount(), 0);
    EXPECT_EQ(cart.cartTotal(), 50);
}

struct ChangeCase
{
    const char *name;
    std::vector<PaymentLine> payments;
    // No value means the payments cannot close the sale, which differs from 0, where they match
    // the total exactly.
    std::optional<double> change;
};

TEST(CartComputeChange, ChangeComesOutOfCashOnly)
{
    const auto pay = [](PaymentMethod method, double amount) {
        return PaymentLine{method, amount, {}, {}};
    };
    // The change is the sum paid less the total of 100, and it may not exceed the cash received.
    // With 105 by transfer and 10 in cash the change would be 15, more than the 10 in the drawer
    // from this customer, so there is no valid result. With 60 by card and 50 in cash it is 10.
    const ChangeCase cases[] = {
        {"cash 150", {pay(PaymentMethod::Cash, 150)}, 50},
        {"card exactly", {pay(PaymentMethod::Card, 100)}, 0},
        {"cash exactly", {pay(PaymentMethod::Cash, 100)}, 0},
        {"cash short", {pay(PaymentMethod::Cash, 90)}, std::nullopt},
        {"card over the total", {pay(PaymentMethod::Card, 150)}, std::nullopt},
        {"card and cash", {pay(PaymentMethod::Card, 60), pay(PaymentMethod::Cash, 50)}, 10},
        {"change out of the cash",
         {pay(PaymentMethod::Transfer, 95), pay(PaymentMethod::Cash, 10)},
         5},
        {"change larger than the cash",
         {pay(PaymentMethod::Transfer, 105), pay(PaymentMethod::Cash, 10)},
         std::nullopt},
        {"cash in cents that add up",
         {pay(PaymentMethod::Cash, 33.33), pay(PaymentMethod::Cash, 16.67),
          pay(PaymentMethod::Credit, 100)},
         50},
        {"no payments", {}, std::nullopt},
    };
    TestSupport::FakeClock clock{noon()};
    Cart cart{clock};
    cart.addCartLine(product("a", 100));
    ASSERT_EQ(cart.cartTotal(), 100);
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cart.computeChange(c.payments), c.change);
    }
}

// ------------------------------------------------------------------------------------------------
// The line and payment records of the sale document and the receipt.

struct RecordCase
{
    const char *name;
    CartLine line;
    // Both texts are compared with the whole dump, so key order, number format and omitted keys
    // are part of what is checked.
    const char *sale;
    const char *receipt;
};

TEST(CartLineRecords, SaleAndReceiptLines)
{
    // The discount is set by hand further down, not by the engine, so the test depends only on how
    // a marked line is written out.
    const PromotionRecord may{json(R"({"id":"p9","nombre":"2x1 mayo","tipo":"nxm","n":2,"m":1,
        "fecha_inicio":"2025-05-01","fecha_fin":"2025-05-31"})")};
    CartLine promoted = product("a", 10, 2);
    promoted.appliedPromotion = may;
    promoted.promotionDiscount = 10;
    CartLine manual = noted(product("a", 10, 3), u"sin cebolla"_s);
    // The unit price now differs from the list price of 10, and that difference puts the price
    // into the sale record. At list price it is left out.
    manual.manualDiscount = 2.5;
    manual.unitPrice = 9;
    CartLine conceptLine = withKind(product("art-7", 120), LineKind::Concept);
    conceptLine.description = u"Cambio de filtro"_s;
    conceptLine.promotionKey.reset();
    // Built at 0 and then priced, as a concept sends its price in any case. The appointment it
    // pays for travels in its own key.
    CartLine deposit = withKind(product("dep", 0), LineKind::Concept);
    deposit.description = u"Anticipo corte"_s;
    deposit.unitPrice = 150;
    deposit.depositAppointmentId = u"cita-1"_s;
    deposit.depositLine = true;
    CartLine appointment = booking(LineKind::Appointment, "cita-1", 500);
    appointment.description = u"Corte"_s;
    appointment.depositPaid = 200;
    CartLine coveredVisit = covered(booking(LineKind::Appointment, "cita-2", 500));
    coveredVisit.description = u"Masaje"_s;
    CartLine weighed = product("q", 180, 0.755);
    weighed.unit = u"kg"_s;
    CartLine membership = booking(LineKind::Membership, "m1", 900);

    // The two records answer different needs. For the appointment of 500 with 200 paid, the sale
    // line carries just the id and quantity, while the receipt shows 300 with the deposit as a
    // discount of 200. The covered visit prints a gross of 0, unlike its line gross of 500. Two
    // receipts use a longer raw string delimiter because their text contains a closing parenthesis
    // followed by a quote.
    const RecordCase cases[] = {
        {"product at list price", product("a", 10, 2), R"({"producto_id":"a","cantidad":2})",
         R"({"descripcion":"a","cantidad":2,"importe":20,"bruto":20,"descuento":0})"},
        {"promotion applied", promoted,
         R"({"producto_id":"a","cantidad":2,"descuento":10,"promocion_id":"p9"})",
         R"j({"descripcion":"a","cantidad":2,"importe":10,"bruto":20,"descuento":10,"promocion":"2x1 mayo (del 01/05/2025 al 31/05/2025)"})j"},
        {"changed price, note and manual discount", manual,
         R"({"producto_id":"a","cantidad":3,"precio_unitario":9,"nota":"sin cebolla","descuento":2.5})",
         R"({"descripcion":"a","cantidad":3,"importe":24.5,"bruto":27,"descuento":2.5})"},
        {"concept sends its text and price, never its id", conceptLine,
         R"({"concepto":"Cambio de filtro","precio_unitario":120,"cantidad":1})",
         R"({"descripcion":"Cambio de filtro","cantidad":1,"importe":120,"bruto":120,"descuento":0})"},
        {"deposit line", deposit,
         R"({"concepto":"Anticipo corte","precio_unitario":150,"cita_anticipo_id":"cita-1","cantidad":1})",
         R"({"descripcion":"Anticipo corte","cantidad":1,"importe":150,"bruto":150,"descuento":0})"},
        {"appointment with its deposit paid", appointment, R"({"cita_id":"cita-1","cantidad":1})",
         R"j({"descripcion":"Corte","cantidad":1,"importe":300,"bruto":500,"descuento":200,"promocion":"Anticipo pagado (cita apartada)"})j"},
        {"appointment covered by a membership", coveredVisit,
         R"({"cita_id":"cita-2","cantidad":1,"cliente_membresia_id":"cm1"})",
         R"({"descripcion":"Masaje","cantidad":1,"importe":0,"bruto":0,"descuento":0})"},
        {"weighed item", weighed, R"({"producto_id":"q","cantidad":0.755})",
         R"({"descripcion":"q","cantidad":0.755,"unidad":"kg","importe":135.9,"bruto":135.9,"descuento":0})"},
        {"membership sold", membership, R"({"membresia_id":"m1","cantidad":1})",
         R"({"descripcion":"m1","cantidad":1,"importe":900,"bruto":900,"descuento":0})"},
    };
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sale::cartLineToSaleJson(c.line).dump(), c.sale);
        EXPECT_EQ(Sale::cartLineToReceiptJson(c.line).dump(), c.receipt);
    }
}

TEST(PaymentLineRecord, MethodAmountAndReference)
{
    // A reference is written only when there is one. The transfer's file path stays out of the
    // record, and the dollar payment carries the converted amount, 10 x 17.15 = 171.5, with the
    // rate kept as text.
    const PaymentLine cash{PaymentMethod::Cash, 150, {}, {}};
    const PaymentLine dollars{PaymentMethod::Cash, 171.5, {}, u"10 USD a $17.15"_s};
    const PaymentLine transfer{PaymentMethod::Transfer, 99.9, u"/fotos/comprobante.jpg"_s,
                               u"SPEI 123"_s};
    EXPECT_EQ(Sale::paymentLineToJson(cash).dump(), R"({"metodo":"efectivo","monto":150})");
    EXPECT_EQ(Sale::paymentLineToJson(dollars).dump(),
              R"({"metodo":"efectivo","monto":171.5,"referencia":"10 USD a $17.15"})");
    EXPECT_EQ(Sale::paymentLineToJson(transfer).dump(),
              R"({"metodo":"transferencia","monto":99.9,"referencia":"SPEI 123"})");
}
