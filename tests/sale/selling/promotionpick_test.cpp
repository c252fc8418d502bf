/*
 * Checks what happens when a promotion is picked from the list: it adds lines to the cart, answers
 * that it applies by itself, or is refused with its validity. The promotions are built by laying a
 * case's fields over a common record and are judged at one fixed moment against a shared catalog,
 * so results do not depend on the day the tests run. The last tests look at the steps below that,
 * turning a catalog row into a cart line and reading stock from the stored products.
 */
#include "sale/selling/lineedits.h"
#include "sale/selling/promotionpick.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Core::Json json(const char *text)
{
    return Core::Json::parse(text);
}

// Built on first use and then shared, which is fine as it is const; the reference stays valid
// until the program ends. The three lists are products, services and memberships, in that order.
// Row 0 is the water, and one test relies on that position.
const Sale::SellableCatalog &catalog()
{
    static const Sale::SellableCatalog rows(
        json(R"([
            {"id":"a","nombre":"Agua","precio":10,"categoria":"bebidas"},
            {"id":"b","nombre":"Bolillo","precio":3},
            {"id":"c","nombre":"Carne","precio":180,"unidad":"kg"},
            {"id":"t","nombre":"Torta","precio":60,"atributos":{"tamano":"Grande","opciones":["Sin cebolla","Con todo"]}}
        ])"),
        json(R"([{"id":"s","nombre":"Corte","precio":100,"atributos":{"precio_editable":true}}])"),
        json(R"([{"id":"m","nombre":"Plan","precio":900}])"));
    return rows;
}

// update() replaces keys that are already there and adds the rest, so a case can bring its own
// "fecha_inicio" and still inherit the end date. Without dates of its own it is valid for the
// whole of 2025.
Sale::PromotionRecord promotion(const char *fields)
{
    Core::Json row =
        json(R"({"id":"p","nombre":"Promo","fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31"})");
    row.update(json(fields));
    return Sale::PromotionRecord(row);
}

// A Tuesday at noon, inside the common dates. Moving it can turn valid cases into refused ones.
const QDateTime now(QDate(2025, 6, 10), QTime(12, 0));

TEST(PromotionPick, LinesPerKind)
{
    struct Case
    {
        const char *name, *fields;
        const char *ids; // the lines added, in order
        double quantity;
        const char *unit = "pieza";
    };
    // The quantity comes from the promotion: 2 from the "n" of an nxm, 12 from the lowest tier of
    // a mayoreo even though 24 is listed first. A combo gives a line for each target that is in
    // the catalog, in the order of the targets; "gone" is not there and is skipped without
    // spoiling the others.
    const Case cases[] = {
        {"nxm takes its buy count",
         R"({"tipo":"nxm","n":2,"m":1,"aplica":"producto","objetivos":["a"]})", "a", 2},
        {"mayoreo takes its lowest tier",
         R"({"tipo":"mayoreo","aplica":"producto","objetivos":["b"],"escalones":[{"desde":24,"precio":2},{"desde":12,"precio":2.5}]})",
         "b", 12},
        {"combo adds one of each piece", R"({"tipo":"combo","valor":12,"objetivos":["a","b","s"]})",
         "a,b,s", 1},
        {"combo skips a piece no longer sold",
         R"({"tipo":"combo","valor":12,"objetivos":["a","gone","b"]})", "a,b", 1},
        {"only the first target of a per-line kind",
         R"({"tipo":"porcentaje","valor":10,"aplica":"producto","objetivos":["b","a"]})", "b", 1},
        // A line added from the list takes the product's own unit.
        {"kilo product",
         R"({"tipo":"porcentaje","valor":10,"aplica":"producto","objetivos":["c"]})", "c", 1, "kg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Sale::PromotionPick pick = Sale::pickPromotion(promotion(c.fields), now, catalog());
        // Fatal, because the lines mean something only for this outcome.
        ASSERT_EQ(pick.outcome, Sale::PromotionPick::Outcome::AddLines);
        QStringList ids;
        for (const Sale::CartLine &l : pick.lines) {
            ids << l.itemId;
            EXPECT_DOUBLE_EQ(l.quantity, c.quantity);
            EXPECT_EQ(l.unit, QString::fromUtf8(c.unit));
            // The line carries the key that promotions are matched by and no manual discount, so
            // picking a promotion does not write its saving into the line.
            EXPECT_EQ(l.promotionKey, l.itemId);
            EXPECT_DOUBLE_EQ(l.manualDiscount, 0);
            EXPECT_FALSE(l.priceEditable);
        }
        EXPECT_EQ(ids.join(u','), QString::fromUtf8(c.ids));
    }
}

// Three ways of having no product to add: the promotion is for a category, it names no targets, or
// its one target is not in the catalog. The cart gets no lines and the cashier gets a notice
// instead.
TEST(PromotionPick, CategoryOrMissingTargetsApplyByThemselves)
{
    for (const char *fields :
         {R"({"tipo":"porcentaje","valor":10,"aplica":"categoria","objetivos":["a"]})",
          R"({"tipo":"porcentaje","valor":10})",
          R"({"tipo":"porcentaje","valor":10,"aplica":"producto","objetivos":["gone"]})"}) {
        SCOPED_TRACE(fields);
        const Sale::PromotionPick pick = Sale::pickPromotion(promotion(fields), now, catalog());
        EXPECT_EQ(pick.outcome, Sale::PromotionPick::Outcome::AppliesByItself);
        EXPECT_TRUE(pick.lines.empty());
        EXPECT_EQ(pick.notice, u"\"Promo\" se aplica sola al agregar los artículos que cubre"_s);
    }
}

// The start date is one day after the fixed moment, which is enough to refuse it. The text puts
// the name first and the dates, day first, on the second line; the end date comes from the common
// record. The third line must begin with a capital S, as the check against a lower-case "solo"
// confirms.
TEST(PromotionPick, NotValidYetShowsItsValidity)
{
    const Sale::PromotionRecord later = promotion(
        R"({"tipo":"porcentaje","valor":10,"fecha_inicio":"2025-06-11","dias":[2],"hora_inicio":"17:00","hora_fin":"19:00"})");
    EXPECT_EQ(Sale::pickPromotion(later, now, catalog()).outcome,
              Sale::PromotionPick::Outcome::NotValid);
    const QString text = Sale::promotionNotValidText(later);
    EXPECT_TRUE(text.startsWith(u"Promo\nVigencia del 11/06/2025 al 31/12/2025\nS"_s))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"\nsolo"_s));
}

TEST(CartLineForRow, NoteFromSizeAndOptionAndOwnFields)
{
    const Sale::SellableCatalog &rows = catalog();
    // The size comes from the row and the option from the caller. Joined they form the note, which
    // is also added to the description in parentheses.
    const Sale::CartLine torta =
        Sale::cartLineForRow(rows.at(rows.firstWithId(u"t"_s)), std::nullopt, u"Sin cebolla"_s);
    EXPECT_EQ(torta.description, u"Torta (Grande, Sin cebolla)"_s);
    EXPECT_EQ(torta.note, u"Grande, Sin cebolla"_s);

    const Sale::CartLine meat = Sale::cartLineForRow(rows.at(rows.firstWithId(u"c"_s)), 0.417);
    EXPECT_EQ(meat.unit, u"kg"_s);
    EXPECT_DOUBLE_EQ(meat.quantity, 0.417);
    // With neither size nor option the note is absent, not an empty text; the same goes for a
    // category the row does not have.
    EXPECT_FALSE(meat.note);
    EXPECT_EQ(meat.category, std::nullopt);

    const Sale::CartLine service = Sale::cartLineForRow(rows.at(rows.firstWithId(u"s"_s)));
    EXPECT_TRUE(service.priceEditable);
    EXPECT_EQ(service.kind, Sale::LineKind::Service);
    const Sale::CartLine plan = Sale::cartLineForRow(rows.at(rows.firstWithId(u"m"_s)));
    EXPECT_FALSE(plan.promotionKey); // memberships are never a promotion's target
    EXPECT_EQ(Sale::cartLineForRow(rows.at(0)).category, u"bebidas"_s);
}

// Stock is shown when "inventariable" is the JSON value true. The text "true" does not count, even
// with stock rows present. A tracked product without such rows shows 0.0 and is not hidden.
// decimalText keeps one decimal on whole numbers, so 5 reads 5.0.
TEST(SellableCatalog, StockLineOnlyForTrackedProducts)
{
    const Sale::SellableCatalog rows(
        json(
            R"([{"id":"x","nombre":"X","inventariable":true,"inventario":[{"existencia":5,"sucursal_id":"s"}]},
                 {"id":"y","nombre":"Y","inventariable":true},
                 {"id":"z","nombre":"Z","inventariable":"true","inventario":[{"existencia":2.5}]}])"),
        json("[]"), json("[]"));
    EXPECT_TRUE(rows.at(0).showsStock);
    EXPECT_EQ(Sale::decimalText(rows.at(0).stock), u"5.0"_s);
    EXPECT_TRUE(rows.at(1).showsStock);
    EXPECT_EQ(Sale::decimalText(rows.at(1).stock), u"0.0"_s);
    EXPECT_FALSE(rows.at(2).showsStock);
    EXPECT_EQ(Sale::decimalText(2.5), u"2.5"_s);
}

} // namespace
