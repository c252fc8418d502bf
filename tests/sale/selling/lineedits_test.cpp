/*
 * Turns typed text into quantities, discounts and prices for a cart line and compares them with
 * tables of expected values. Most functions under test take the text and the line or price and
 * hand back a result, so the tests share no state and can run in any order. Entries that cannot be
 * used come back as an empty optional or as an outcome of their own, and the tests look at that
 * before reading a number. The later tests cover the line's texts and menu, the discount on the
 * whole sale and the measures of the selling screen.
 */
#include "sale/selling/lineedits.h"
#include "sale/selling/salelayout.h"

#include "core/format/money.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// List price and unit price start out equal, so the subtitle mentions no list price until a test
// changes one of them. The unit matters: "kg" brings three decimals and steps of 50 g, "pieza"
// whole steps.
Sale::CartLine line(double price, double quantity, const char *unit = "pieza", double discount = 0)
{
    Sale::CartLine l;
    l.itemId = u"p"_s;
    l.description = u"Queso"_s;
    l.unitPrice = price;
    l.listPrice = price;
    l.quantity = quantity;
    l.unit = QString::fromUtf8(unit);
    l.manualDiscount = discount;
    l.promotionKey = l.itemId;
    return l;
}

// An amount is divided by the price and rounded to three decimals: 50 / 120 = 0.41667 gives 0.417.
// With 60 typed next to a quantity of 2 the amount decides, 0.5. At price 0 there is nothing to
// divide by, so the quantity counts. 0.01 / 120 rounds to 0.000 and is refused just like a typed
// zero.
TEST(QuantityOrAmount, AmountWinsAndEmptyOrZeroAsksAgain)
{
    struct Case
    {
        const char *name, *quantity, *amount;
        double price;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"amount 50 at 120", "", "50", 120, 0.417},
        {"amount wins over the quantity", "2", "60", 120, 0.5},
        {"quantity alone", "0.750", "", 120, 0.75},
        {"amount ignored at price 0", "1.5", "50", 0, 1.5},
        {"both empty", "", "", 120, std::nullopt},
        {"zero", "0", "", 120, std::nullopt},
        {"negative", "-1", "", 120, std::nullopt},
        {"text", "mucho", "", 120, std::nullopt},
        {"amount rounding to nothing", "", "0.01", 120, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto q = Sale::quantityOrAmount(QString::fromUtf8(c.quantity),
                                              QString::fromUtf8(c.amount), c.price);
        // Fatal, so that the values below are read only when both sides have one.
        ASSERT_EQ(q.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*q, *c.expected);
        }
    }
}

// The gross is 33.33 × 3 = 99.99 and is itself still allowed; 100.00 is refused, not lowered to
// fit. The discount is not rounded either: 12.345 stays as typed, unlike a new price.
TEST(LineEdits, DiscountUpToTheGrossAsTyped)
{
    const Sale::CartLine l = line(33.33, 3);
    struct Case
    {
        const char *text;
        std::optional<double> expected;
    };
    const Case cases[] = {{"99.99", 99.99},   {"100.00", std::nullopt}, {"0", 0.0},
                          {"12.345", 12.345}, {"-1", std::nullopt},     {"x", std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = Sale::discountEntry(QString::fromUtf8(c.text), l);
        ASSERT_EQ(d.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*d, *c.expected);
        }
    }
}

// The discount may not exceed the new gross: at 10 the two pieces come to 20, so 30 drops to 20,
// while at 40 the gross is 80 and 30 stays. 12.345 is rounded to 12.35 first, and the limit
// follows from that, 24.70. A negative price has its own outcome, apart from text that is no
// number.
TEST(LineEdits, NewPriceRoundsAndLowersALargerDiscount)
{
    using O = Sale::PriceEntry::Outcome;
    struct Case
    {
        const char *name, *text;
        O outcome;
        double price, discount;
    };
    // Two pieces at 50 with a discount of 30.
    const Case cases[] = {
        {"below the discount", "10", O::Set, 10, 20},
        {"above it keeps it", "40", O::Set, 40, 30},
        {"rounded to cents", "12.345", O::Set, 12.35, 24.70},
        {"zero", "0", O::Set, 0, 0},
        {"negative", "-1", O::Negative, 0, 0},
        {"text", "caro", O::Ignored, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Sale::PriceEntry e =
            Sale::priceEntry(QString::fromUtf8(c.text), line(50, 2, "pieza", 30));
        EXPECT_EQ(e.outcome, c.outcome);
        // For the other outcomes the table's zeros are mere filling and are not compared.
        if (c.outcome == O::Set) {
            EXPECT_DOUBLE_EQ(e.unitPrice, c.price);
            EXPECT_DOUBLE_EQ(e.manualDiscount, c.discount);
        }
    }
}

TEST(LineEdits, WeightFieldAndStepper)
{
    // Weights are rounded to the gram.
    EXPECT_EQ(Sale::weightEntry(u"0.4567"_s), 0.457);
    // Zero is a valid answer here, whereas quantityOrAmount gives nothing for it. Callers must
    // therefore tell 0 from an empty result.
    EXPECT_EQ(Sale::weightEntry(u"0"_s), 0.0); // 0 removes the line
    EXPECT_FALSE(Sale::weightEntry(u"-1"_s));
    EXPECT_FALSE(Sale::weightEntry(u"kilo"_s));

    const Sale::CartLine weighed = line(120, 0.05, "kg");
    EXPECT_DOUBLE_EQ(Sale::quantityStep(weighed), 0.05);
    EXPECT_LE(Sale::roundQuantity(weighed.quantity - Sale::quantityStep(weighed)),
              0.0); // "Quitar 50 g" removes it
    // In floating point 0.1 + 0.05 comes out slightly above 0.15; rounding after each step keeps
    // such remainders from piling up.
    EXPECT_DOUBLE_EQ(Sale::roundQuantity(0.1 + 0.05), 0.15);
    EXPECT_DOUBLE_EQ(Sale::quantityStep(line(10, 1)), 1.0);
}

TEST(LineEdits, QuantityTextAndSubtitle)
{
    EXPECT_EQ(Sale::formatLineQuantity(line(120, 0.75, "kg")), u"0.750 kg"_s);
    EXPECT_EQ(Sale::formatLineQuantity(line(10, 3)), u"3"_s);
    EXPECT_EQ(Sale::formatLineQuantity(line(10, 1.5)), u"1.5"_s);

    // Price and list price now differ, 100 against 120, which brings the list price into the
    // subtitle; the discount of 5 adds the last part.
    Sale::CartLine edited = line(120, 0.75, "kg", 5);
    edited.unitPrice = 100;
    EXPECT_EQ(Sale::lineSubtitle(edited),
              u"0.750 kg × $100.00/kg · precio de lista $120.00 · desc. $5.00"_s);

    Sale::CartLine covered = line(300, 1);
    covered.kind = Sale::LineKind::Service;
    covered.customerMembershipId = u"cm"_s;
    EXPECT_EQ(Sale::lineSubtitle(covered), u"1 × $300.00 · cubierto por membresía"_s);
}

// The first flag allows the discount and the second the membership cover. A line already covered
// by a membership loses price, discount and cover, and keeps quantity and removal. An appointment
// can just be removed, even with the look-up available.
TEST(LineMenu, EntriesFollowKindCoverAndRole)
{
    Sale::CartLine service = line(100, 1);
    service.kind = Sale::LineKind::Service;
    service.priceEditable = true;
    EXPECT_EQ(
        Sale::lineMenuActions(service, true, true),
        QStringList({u"cantidad"_s, u"precio"_s, u"descuento"_s, u"membresia"_s, u"quitar"_s}));
    // A cashier never gets "Descuento"; without a membership look-up there is no cover.
    EXPECT_EQ(Sale::lineMenuActions(service, false, false),
              QStringList({u"cantidad"_s, u"precio"_s, u"quitar"_s}));
    service.customerMembershipId = u"cm"_s;
    EXPECT_EQ(Sale::lineMenuActions(service, true, true),
              QStringList({u"cantidad"_s, u"quitar"_s}));
    Sale::CartLine appointment = line(100, 1);
    appointment.kind = Sale::LineKind::Appointment;
    EXPECT_EQ(Sale::lineMenuActions(appointment, false, true), QStringList({u"quitar"_s}));
}

// The result is a plain number in which 0 means no discount, so negative, empty and unreadable
// entries all end there. Unlike a line's discount, one above the subtotal is lowered to it: 300 on
// 250 gives 250. 3.333 % of 250 is 8.3325, rounded to 8.33.
TEST(SaleDiscount, PercentWinsRoundedWithinTheSubtotal)
{
    struct Case
    {
        const char *name, *amount, *percent;
        double expected;
    };
    const Case cases[] = {
        {"10 % of 250", "", "10", 25.00},
        {"percent wins over the amount", "100", "10", 25.00},
        {"300 on 250", "300", "", 250.00},
        {"negative", "-5", "", 0},
        {"both empty removes it", "", "", 0},
        {"text counts as empty", "mucho", "", 0},
        {"rounded to cents", "", "3.333", 8.33},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(
            Sale::saleDiscountEntry(QString::fromUtf8(c.amount), QString::fromUtf8(c.percent), 250),
            c.expected);
    }
}

TEST(SaleLayout, SheetFractionsAndGestures)
{
    // The expected values fit 170 px for the collapsed sheet, held between 0.2 and 0.6 of the
    // height, and the height less 72 px for the expanded one, up to 0.9. At 600 that is 170 / 600
    // = 0.2833 and 528 / 600 = 0.88; at 2000 both run into their limits.
    const Sale::SheetFractions f = Sale::SheetFractions::forHeight(600);
    EXPECT_NEAR(f.collapsed, 0.28333, 1e-4);
    EXPECT_DOUBLE_EQ(f.expanded, 0.88);
    EXPECT_DOUBLE_EQ(Sale::SheetFractions::forHeight(200).collapsed, 0.6); // 0.85 clamped
    EXPECT_DOUBLE_EQ(Sale::SheetFractions::forHeight(200).expanded, 0.64);
    EXPECT_DOUBLE_EQ(Sale::SheetFractions::forHeight(2000).collapsed, 0.2);
    EXPECT_DOUBLE_EQ(Sale::SheetFractions::forHeight(2000).expanded, 0.9);

    // A tap goes to one of the two ends, a drag moves freely but stops at them, and a release
    // moves the sheet only on a fast fling. Positive distances and speeds point down: 0.5 − 0.14 =
    // 0.36 after the 60 px, and at a speed of 300 the sheet stays at 0.4.
    EXPECT_DOUBLE_EQ(f.afterTap(0.5), 0.88);
    EXPECT_DOUBLE_EQ(f.afterTap(0.7), f.collapsed);
    EXPECT_NEAR(f.afterDrag(0.5, 60, 600), 0.36, 1e-9); // down by 60 px: 0.1 × 1.4
    EXPECT_DOUBLE_EQ(f.afterDrag(0.5, -600, 600), 0.88);
    EXPECT_DOUBLE_EQ(f.afterRelease(0.7, 900), f.collapsed); // a fast downward fling collapses
    EXPECT_DOUBLE_EQ(f.afterRelease(0.4, -900), 0.88);
    EXPECT_DOUBLE_EQ(f.afterRelease(0.4, 300), 0.4);
}

// The limits are tested one pixel apart: 799 and 800, 559 and 560, 499 and 500, 519 and 520.
// Between 560 and 800 the area must also be wider than it is high, so 560 × 559 counts as wide and
// 600 × 600 does not.
TEST(SaleLayout, WideNarrowAndCompactThresholds)
{
    EXPECT_TRUE(Sale::isWideSaleLayout({800, 1000}));
    EXPECT_FALSE(Sale::isWideSaleLayout({799, 1000}));
    EXPECT_TRUE(Sale::isWideSaleLayout({560, 559}));
    EXPECT_FALSE(Sale::isWideSaleLayout({559, 400}));
    EXPECT_FALSE(Sale::isWideSaleLayout({600, 600}));
    EXPECT_EQ(Sale::ticketPanelWidth(500), 280);
    EXPECT_EQ(Sale::ticketPanelWidth(800), 360);
    EXPECT_EQ(Sale::ticketPanelWidth(1200), 400);
    EXPECT_TRUE(Sale::isCompactTicket({499, 900}));
    EXPECT_FALSE(Sale::isCompactTicket({500, 500}));
    EXPECT_EQ(Sale::catalogColumns(519), 1);
    EXPECT_EQ(Sale::catalogColumns(520), 2);
}

} // namespace
