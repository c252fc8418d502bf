/*
 * Checks the promotion rules in the order they act on a cart: whether a row is valid at a moment,
 * what one promotion takes off one line, which one wins, and how combos and loyalty change that
 * result. Table rows give promotions as JSON, and the engine writes the applied promotion and its
 * discount into the lines passed to it. Combos compete with the single promotions of their lines,
 * and a loyalty reward may then replace a smaller discount on one line. The last test generates
 * carts and compares the engine with a plain scan over the valid promotions, so a change to a rule
 * must be made in both.
 */
#include "sale/cart/promotionengine.h"

#include "salefixtures.h"
#include "support.h"

#include <random>

using namespace Qt::StringLiterals;
using namespace SaleTest;
using Sale::CartLine;
using Sale::LineKind;
using Sale::PromotionRecord;

namespace {

std::vector<PromotionRecord> promotions(std::initializer_list<PromotionRecord> list)
{
    // Copies the braced list into a vector in the written order. That order matters, since the
    // earlier promotion wins when two give the same amount.
    return list;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Validity: dates, weekdays, hours, and rows that cannot be judged.

struct ValidityCase
{
    const char *name;
    // A borrowed pointer: the string behind it has to live as long as the table.
    const char *row; // the whole promociones row
    QDateTime now;
    bool valid;
};

// The rule has four parts that must all hold: the switch is not off, the date lies within both end
// days, the weekday is listed if there is a list, and the minute lies within the hours if both are
// given.
TEST(PromotionValidAt, DatesWeekdaysAndHours)
{
    const char *may =
        R"({"tipo":"porcentaje","fecha_inicio":"2025-05-01","fecha_fin":"2025-05-31")";
    // The base text has no closing brace, so extra fields can be appended before it is closed
    // here.
    const auto row = [&](const char *extra) { return std::string(may) + extra + "}"; };
    // These strings are named because the table keeps only their character pointers, and a
    // temporary would be gone before the loop reads it. Hours compare by whole minutes, so
    // 13:00:59 is still inside a window ending at 13:00. A window from 22:00 to 02:00 matches
    // nothing, as no time is both after its start and before its end. The row with full timestamps
    // is still valid at 18:00 on its last day because only the date part counts.
    const std::string
        plain = row(""),
        off = row(R"(,"activa":false)"), on = row(R"(,"activa":true)"),
        weekend = row(R"(,"dias":[6,7])"), fractional = row(R"(,"dias":[6.9])"),
        window = row(R"(,"hora_inicio":"09:00","hora_fin":"13:00")"),
        seconds = row(R"(,"hora_inicio":"09:00:00","hora_fin":"13:00:00")"),
        midnight = row(R"(,"hora_inicio":"22:00","hora_fin":"02:00")"),
        fromOnly = row(R"(,"hora_inicio":"09:00")"),
        stamp =
            R"({"tipo":"precio","fecha_inicio":"2025-05-01T00:00:00+00:00","fecha_fin":"2025-05-31T00:00:00+00:00"})";
    // 3 May 2025 is a Saturday.
    const ValidityCase cases[] = {
        {"first day", plain.c_str(), at(2025, 5, 1, 0, 0), true},
        {"last day, last minute", plain.c_str(), at(2025, 5, 31, 23, 59, 59), true},
        {"day after the end", plain.c_str(), at(2025, 6, 1, 0, 0), false},
        {"day before the start", plain.c_str(), at(2025, 4, 30, 23, 59), false},
        {"activa absent is on", plain.c_str(), at(2025, 5, 10), true},
        {"activa true", on.c_str(), at(2025, 5, 10), true},
        {"activa false", off.c_str(), at(2025, 5, 10), false},
        {"weekend on Saturday", weekend.c_str(), at(2025, 5, 3), true},
        {"weekend on Sunday", weekend.c_str(), at(2025, 5, 4), true},
        {"weekend on Friday", weekend.c_str(), at(2025, 5, 2), false},
        {"weekday 6.9 reads as Saturday", fractional.c_str(), at(2025, 5, 3), true},
        {"window opens at 09:00", window.c_str(), at(2025, 5, 10, 9, 0), true},
        {"window before 09:00", window.c_str(), at(2025, 5, 10, 8, 59), false},
        {"window at 13:00", window.c_str(), at(2025, 5, 10, 13, 0), true},
        {"window at 13:00:59", window.c_str(), at(2025, 5, 10, 13, 0, 59), true},
        {"window at 13:01", window.c_str(), at(2025, 5, 10, 13, 1), false},
        {"stored seconds at 09:00", seconds.c_str(), at(2025, 5, 10, 9, 0), true},
        {"stored seconds at 13:00", seconds.c_str(), at(2025, 5, 10, 13, 0), true},
        {"stored seconds at 13:01", seconds.c_str(), at(2025, 5, 10, 13, 1), false},
        {"window across midnight never", midnight.c_str(), at(2025, 5, 10, 23, 0), false},
        {"only a start hour: no window", fromOnly.c_str(), at(2025, 5, 10, 3, 0), true},
        {"dates with a time part", stamp.c_str(), at(2025, 5, 31, 18, 0), true},
    };
    for (const ValidityCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sale::promotionValidAt(PromotionRecord(json(c.row)), c.now), c.valid);
    }
}

// Rows the editor never writes must not apply and must not throw, however broken.
TEST(PromotionValidAt, RowsThatCannotBeJudgedNeverApply)
{
    // Where the dates are readable they cover 2025, so the refusal comes from the broken field and
    // not from the calendar. Hours need two digits in each part: 9:00 and 9:0 are refused, not
    // repaired. An impossible date such as 30 February, an empty hour and a row that is not an
    // object are refused too.
    const char *rows[] = {
        R"({"valor":50,"fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31"})", // no tipo
        R"({"tipo":"regalo","valor":50,"fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31"})", // unknown tipo
        R"({"tipo":7,"valor":50,"fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31"})",
        R"({"tipo":"porcentaje","valor":50,"fecha_fin":"2025-12-31"})", // no start
        R"({"tipo":"porcentaje","valor":50,"fecha_inicio":"2025-01-01","fecha_fin":null})",
        R"({"tipo":"porcentaje","valor":50,"fecha_inicio":"2025-01-01","fecha_fin":"31/12/2025"})",
        R"({"tipo":"porcentaje","valor":50,"fecha_inicio":"2025-02-30","fecha_fin":"2025-12-31"})",
        R"({"tipo":"porcentaje","valor":50,"fecha_inicio":20250101,"fecha_fin":"2025-12-31"})",
        R"({"tipo":"porcentaje","valor":50,"fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31","hora_inicio":"9:00","hora_fin":"23:00"})",
        R"({"tipo":"porcentaje","valor":50,"fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31","hora_inicio":"09:00","hora_fin":"9:0"})",
        R"({"tipo":"porcentaje","valor":50,"fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31","hora_inicio":"9:00:00","hora_fin":"23:00"})",
        R"({"tipo":"porcentaje","valor":50,"fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31","hora_inicio":"","hora_fin":"23:00"})",
        R"({"tipo":"porcentaje","valor":50,"fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31","hora_inicio":900,"hora_fin":"23:00"})",
        R"([1,2,3])",
    };
    for (const char *row : rows) {
        SCOPED_TRACE(row);
        const PromotionRecord record{json(row)};
        // Being judgeable is a property of the row and does not depend on the moment. Such a row
        // then fails the validity check at every time.
        EXPECT_FALSE(record.evaluable());
        EXPECT_FALSE(Sale::promotionValidAt(record, noon()));
        std::vector<CartLine> lines{product("a", 100)};
        // Ten points are passed so that the loyalty step also runs over the bad row.
        EXPECT_NO_THROW(Sale::applyPromotions(lines, {record}, noon(), 10));
        EXPECT_FALSE(lines[0].appliedPromotion.has_value());
    }
}

// Values of the wrong type read as absent; the engine keeps working with them.
TEST(PromotionRecord, OddValuesReadAsAbsent)
{
    // A number is cut to its whole part, so n becomes 3 and the weekday 7.5 becomes 7, but a
    // number written as text is not read, so m is 0. An unknown scope falls back to covering
    // everything.
    const PromotionRecord p{
        json(R"({"tipo":"mayoreo","valor":"diez","n":3.9,"m":"2","aplica":"marca",
        "escalones":[{"desde":12,"precio":9},{"precio":5},"x",{"desde":24,"precio":8},{"desde":12,"precio":7}],
        "objetivos":["a",5,null,true],"dias":[1,"2",7.5],"fecha_inicio":"2025-01-01","fecha_fin":"2025-12-31"})")};
    EXPECT_EQ(p.value(), 0);
    EXPECT_EQ(p.promotionBuyCount(), 3);
    EXPECT_EQ(p.promotionPayCount(), 0);
    EXPECT_EQ(p.scope(), Sale::PromotionScope::All);
    // Steps are sorted with the highest start first, and the two that start at 12 keep the order
    // of the row. The step without a start counts from 0, and the entry that is not an object is
    // dropped.
    const std::vector<Sale::PromotionTier> tiers{{24, 8}, {12, 9}, {12, 7}, {0, 5}};
    EXPECT_EQ(p.promotionTiers(), tiers);
    // Targets become text, so a numeric id in the row can still match a line's key. Null has no
    // text and is left out.
    EXPECT_EQ(p.promotionTargets(), (QStringList{u"a"_s, u"5"_s, u"true"_s}));
    EXPECT_EQ(p.promotionWeekdays(), (QList<int>{1, 7}));
    EXPECT_TRUE(p.active());
    // The odd values do not make the row unusable: its kind and both dates can be read, and that
    // is enough to judge it.
    EXPECT_TRUE(p.evaluable());
}

// ------------------------------------------------------------------------------------------------
// What each per-line kind takes off, and which lines a scope covers.

struct DiscountCase
{
    const char *name;
    const char *promotion;
    CartLine line;
    // The amount for the whole line, not for one unit.
    double discount;
};

// Calls the calculation directly, without the engine, so nothing else competes and dates play no
// part. Combos and loyalty return 0 here because they are decided over the whole cart.
TEST(LineDiscountFor, EachKindAndScope)
{
    const char *tiers =
        R"({"tipo":"mayoreo","escalones":[{"desde":12,"precio":9},{"desde":24,"precio":8}]})";
    // Taking 3 and paying 2 on 7 units makes two full sets, each with one unit free, so 2 x 10 =
    // 20, and the seventh unit is paid. With tiers, the step reached prices all units: 30 units at
    // 8 instead of 10 save 60. Half of 0.25 is 0.125, which rounds to 0.13. With n at 0 and m at
    // -1 the difference is still 1, so n itself has to be checked before dividing by it.
    const DiscountCase cases[] = {
        {"percentage 10 on 3 x 25.50", R"({"tipo":"porcentaje","valor":10})",
         product("a", 25.50, 3), 7.65},
        {"take 3 pay 2 on 7 x 10", R"({"tipo":"nxm","n":3,"m":2})", product("a", 10, 7), 20},
        {"tiers: 30 units take the 24 step", tiers, product("a", 10, 30), 60},
        {"tiers: 12 units take the 12 step", tiers, product("a", 10, 12), 12},
        {"tiers: 5 units get nothing", tiers, product("a", 10, 5), 0},
        {"tiers: a step not below the price",
         R"({"tipo":"mayoreo","escalones":[{"desde":2,"precio":10}]})", product("a", 10, 5), 0},
        {"percentage half a cent rounds up", R"({"tipo":"porcentaje","valor":50})",
         product("a", 0.25), 0.13},
        {"percentage above 100 is capped at the gross", R"({"tipo":"porcentaje","valor":150})",
         product("a", 10, 2), 20},
        {"percentage on a weighed line", R"({"tipo":"porcentaje","valor":10})",
         product("a", 100, 0.755), 7.55},
        {"special price below the price", R"({"tipo":"precio","valor":8})", product("a", 10, 3), 6},
        {"special price equal to the price", R"({"tipo":"precio","valor":10})", product("a", 10, 3),
         0},
        {"special price above the price", R"({"tipo":"precio","valor":12})", product("a", 10, 3),
         0},
        {"take n pay m with m = n", R"({"tipo":"nxm","n":2,"m":2})", product("a", 10, 4), 0},
        {"take n pay m with n = 0", R"({"tipo":"nxm","n":0,"m":-1})", product("a", 10, 4), 0},
        {"take n pay m short of one set", R"({"tipo":"nxm","n":3,"m":2})", product("a", 10, 2.5),
         0},
        {"combo gives nothing per line", R"({"tipo":"combo","valor":1,"objetivos":["a"]})",
         product("a", 10), 0},
        {"loyalty gives nothing per line", R"({"tipo":"lealtad","n":1})", product("a", 10), 0},
        {"product scope, product target",
         R"({"tipo":"porcentaje","valor":10,"aplica":"producto","objetivos":["a"]})",
         product("a", 10), 1},
        {"product scope, other product",
         R"({"tipo":"porcentaje","valor":10,"aplica":"producto","objetivos":["b"]})",
         product("a", 10), 0},
        {"product scope misses a service with that id",
         R"({"tipo":"porcentaje","valor":10,"aplica":"producto","objetivos":["a"]})",
         withKind(product("a", 10), LineKind::Service), 0},
        {"service scope covers an appointment",
         R"({"tipo":"porcentaje","valor":10,"aplica":"servicio","objetivos":["a"]})",
         withKind(product("a", 10), LineKind::Appointment), 1},
        {"service scope misses a product",
         R"({"tipo":"porcentaje","valor":10,"aplica":"servicio","objetivos":["a"]})",
         product("a", 10), 0},
        {"category scope",
         R"({"tipo":"porcentaje","valor":10,"aplica":"categoria","objetivos":["Bebidas"]})",
         inCategory(product("a", 10), "Bebidas"), 1},
        {"category scope, no category",
         R"({"tipo":"porcentaje","valor":10,"aplica":"categoria","objetivos":["a"]})",
         product("a", 10), 0},
        {"scope todo covers a concept with a key",
         R"({"tipo":"porcentaje","valor":10,"aplica":"todo"})",
         withKind(product("a", 10), LineKind::Concept), 1},
        {"unknown scope covers every line",
         R"({"tipo":"porcentaje","valor":10,"aplica":"marca","objetivos":["x"]})", product("a", 10),
         1},
    };
    for (const DiscountCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Sale::lineDiscountFor(promotion(c.promotion), c.line), c.discount);
    }
    // Without a key the line gets nothing even from a promotion that covers the whole sale, so the
    // key is a condition for taking part and not only a value to compare with targets.
    CartLine keyless = product("a", 10);
    keyless.promotionKey.reset();
    EXPECT_EQ(Sale::lineDiscountFor(promotion(R"({"tipo":"porcentaje","valor":10})"), keyless), 0);
}

// ------------------------------------------------------------------------------------------------
// Choosing among per-line promotions, and which lines may get one.

struct ChoiceCase
{
    const char *name;
    std::vector<PromotionRecord> promotions;
    // The id expected on the line, or none when no promotion was applied.
    const char *winner;
    double discount;
};

// Promotions do not add up on a line: the one with the largest amount is kept, and a later one
// must beat it strictly.
TEST(ApplyPromotions, BestSinglePromotionEarlierWinsTies)
{
    const auto ten = [](const char *id) {
        // On the line of 100 used below this takes off 10, and the special price of 85 takes off
        // 15, so each row can be checked by eye.
        return promotion(R"({"tipo":"porcentaje","valor":10})", id);
    };
    const auto price = [](const char *id, const char *fields) { return promotion(fields, id); };
    const ChoiceCase cases[] = {
        {"equal amounts: the earlier", promotions({ten("first"), ten("second")}), "first", 10},
        {"strictly larger replaces",
         promotions({ten("first"), price("second", R"({"tipo":"precio","valor":85})")}), "second",
         15},
        {"smaller does not replace",
         promotions({price("first", R"({"tipo":"precio","valor":85})"), ten("second")}), "first",
         15},
        {"a promotion giving 0 is never chosen",
         promotions({price("zero", R"({"tipo":"precio","valor":200})")}), "none", 0},
        {"out of its dates it does not compete",
         promotions({ten("first"),
                     price("late", R"({"tipo":"precio","valor":1,"fecha_inicio":"2026-01-01"})")}),
         "first", 10},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CartLine> lines{product("a", 100)};
        // No points are passed, which stands for a sale without a customer and keeps loyalty out
        // of the comparison.
        Sale::applyPromotions(lines, c.promotions, noon(), std::nullopt);
        EXPECT_EQ(appliedId(lines[0]), c.winner);
        EXPECT_DOUBLE_EQ(lines[0].promotionDiscount, c.discount);
    }
}

// Three things bar a line: a discount given by hand, cover by a membership, and the lack of a key.
// Each line here has exactly one of them, so dropping any of the checks makes one case fail.
TEST(ApplyPromotions, IneligibleLinesGetNothingNotEvenLoyalty)
{
    CartLine manual = product("a", 100);
    manual.manualDiscount = 1;
    CartLine covered = product("a", 100);
    covered.customerMembershipId = u"cm1"_s;
    CartLine keyless = product("a", 100);
    keyless.promotionKey.reset();
    // Any of these would pay on an ordinary line: 10 from the percentage, a free unit of 100 from
    // loyalty, and 99 from the combo, which has a single target and costs 1.
    const auto all =
        promotions({promotion(R"({"tipo":"porcentaje","valor":10})"),
                    promotion(R"({"tipo":"lealtad","n":1})", "loyal"),
                    promotion(R"({"tipo":"combo","valor":1,"objetivos":["a"]})", "combo")});
    for (const CartLine &line : {manual, covered, keyless}) {
        std::vector<CartLine> lines{line};
        // The engine has to clear lines it cannot serve, not skip them. Otherwise a line that
        // becomes ineligible would keep its old discount on the next recompute.
        lines[0].promotionDiscount = 99; // left over from an earlier run
        Sale::applyPromotions(lines, all, noon(), 50);
        EXPECT_EQ(appliedId(lines[0]), "none");
        EXPECT_EQ(lines[0].promotionDiscount, 0);
    }
}

// ------------------------------------------------------------------------------------------------
// Combos.

struct ComboCase
{
    const char *name;
    std::vector<PromotionRecord> promotions;
    std::vector<CartLine> lines;
    // One entry for each line, in line order, as in the list of discounts below it. The check loop
    // indexes both by line, so they must be as long as the lines.
    std::vector<std::string> applied;
    std::vector<double> discounts;
};

// A combo needs a separate line for each distinct target and is worth the price of its pieces less
// its own price, times the whole sets available. It is applied only if that beats what the same
// lines would get from single promotions.
TEST(ApplyPromotions, Combos)
{
    const auto combo = [](const char *id, const char *fields) { return promotion(fields, id); };
    // Two pieces of 30 for 50 save 10 a set. With quantities 2 and 3 there are two sets, so 20 is
    // saved and each line gets 10.
    const PromotionRecord ab = combo("ab", R"({"tipo":"combo","valor":50,"objetivos":["a","b"]})");
    const PromotionRecord tenAll = promotion(R"({"tipo":"porcentaje","valor":10})", "ten");
    // At 89.99 for two pieces of 50 the combo saves 10.01 against 10 from the singles, so it wins;
    // at 90 they tie and the singles stay. The saving is shared by unit price: 10 over prices 10,
    // 20 and 30 gives 1.67 and 3.33, and the last line takes the remaining 5, so the shares add up
    // exactly. The repeated target counts one piece, and 3.7 units make three sets saving 10 each.
    // Pieces priced 0 leave no base for sharing, so no combo is applied.
    const ComboCase cases[] = {
        {"two pieces, k from the smaller quantity",
         {ab},
         {product("a", 30, 2), product("b", 30, 3)},
         {"ab", "ab"},
         {10, 10}},
        {"a missing piece leaves the lines to single promotions",
         {ab, tenAll},
         {product("a", 30, 2)},
         {"ten"},
         {6}},
        {"less than one set",
         {ab},
         {product("a", 30, 0.5), product("b", 30, 3)},
         {"none", "none"},
         {0, 0}},
        {"a repeated target matches one line once",
         {combo("aa", R"({"tipo":"combo","valor":20,"objetivos":["a","a"]})")},
         {product("a", 30, 3.7)},
         {"aa"},
         {30}},
        {"worth exactly the singles: singles stay",
         {combo("c", R"({"tipo":"combo","valor":90,"objetivos":["a","b"]})"), tenAll},
         {product("a", 50), product("b", 50)},
         {"ten", "ten"},
         {5, 5}},
        {"a cent more than the singles: the combo",
         {combo("c", R"({"tipo":"combo","valor":89.99,"objetivos":["a","b"]})"), tenAll},
         {product("a", 50), product("b", 50)},
         {"c", "c"},
         {5.01, 5}},
        {"shares by unit price, the last takes the rest",
         {combo("c", R"({"tipo":"combo","valor":50,"objetivos":["a","b","d"]})")},
         {product("a", 10), product("b", 20), product("d", 30)},
         {"c", "c", "c"},
         {1.67, 3.33, 5}},
        {"a line in a combo is not taken by the next",
         {ab, combo("ad", R"({"tipo":"combo","valor":10,"objetivos":["a","d"]})"), tenAll},
         {product("a", 30), product("b", 30), product("d", 30)},
         {"ab", "ab", "ten"},
         {5, 5, 3}},
        {"a second equal line serves the next combo",
         {ab, combo("ad", R"({"tipo":"combo","valor":10,"objetivos":["a","d"]})")},
         {product("a", 30), product("b", 30), product("d", 30), product("a", 30)},
         {"ab", "ab", "ad", "ad"},
         {5, 5, 25, 25}},
        {"a combo without targets",
         {combo("c", R"({"tipo":"combo","valor":1,"objetivos":[]})"), tenAll},
         {product("a", 30)},
         {"ten"},
         {3}},
        {"a combo costing more than its pieces",
         {combo("c", R"({"tipo":"combo","valor":70,"objetivos":["a","b"]})")},
         {product("a", 30), product("b", 30)},
         {"none", "none"},
         {0, 0}},
        {"a negative combo price frees the pieces and no more",
         {combo("c", R"({"tipo":"combo","valor":-10,"objetivos":["a","b"]})")},
         {product("a", 30), product("b", 30)},
         {"c", "c"},
         {30, 30}},
        {"free pieces: nothing to share",
         {combo("c", R"({"tipo":"combo","valor":-10,"objetivos":["a","b"]})")},
         {product("a", 0), product("b", 0)},
         {"none", "none"},
         {0, 0}},
    };
    for (const ComboCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The engine writes into the vector it receives, so it works on a copy and leaves the
        // table constant.
        std::vector<CartLine> lines = c.lines;
        Sale::applyPromotions(lines, c.promotions, noon(), std::nullopt);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(appliedId(lines[i]), c.applied[i]);
            // A small tolerance is used because the last share is found by subtraction, and a
            // figure such as 10.01 - 5.01 can carry a trace of binary rounding.
            EXPECT_NEAR(lines[i].promotionDiscount, c.discounts[i], 1e-9);
        }
    }
}

// A line with a manual discount cannot be used as a piece. The other line then has no partner, and
// no single promotion is there to fall back on, so both stay at their own price.
TEST(ApplyPromotions, ComboMatchesEligibleLinesOnly)
{
    CartLine manual = product("a", 30);
    manual.manualDiscount = 2;
    std::vector<CartLine> lines{manual, product("b", 30)};
    Sale::applyPromotions(lines,
                          {promotion(R"({"tipo":"combo","valor":50,"objetivos":["a","b"]})")},
                          noon(), std::nullopt);
    EXPECT_EQ(appliedId(lines[0]), "none");
    EXPECT_EQ(appliedId(lines[1]), "none");
}

// ------------------------------------------------------------------------------------------------
// Loyalty: one unit free on one line at most.

struct LoyaltyCase
{
    const char *name;
    std::vector<PromotionRecord> promotions;
    std::vector<CartLine> lines;
    // No value means no customer, which is not the same as a customer with 0 points, although
    // neither earns a reward here.
    std::optional<int> points;
    std::vector<std::string> applied;
    std::vector<double> discounts;
};

// Loyalty runs after singles and combos. It takes the first promotion the points are enough for
// that finds a line, and gives one unit on the first line where that beats the present discount.
TEST(ApplyPromotions, Loyalty)
{
    const PromotionRecord five = promotion(R"({"tipo":"lealtad","n":5})", "five");
    // Needs a product that is not in any of the carts, so it has enough points but finds no line
    // and must let the next loyalty promotion try.
    const PromotionRecord onlyX =
        promotion(R"({"tipo":"lealtad","n":1,"aplica":"producto","objetivos":["x"]})", "x");
    const PromotionRecord onlyB =
        promotion(R"({"tipo":"lealtad","n":1,"aplica":"producto","objetivos":["b"]})", "b");
    const PromotionRecord ten = promotion(R"({"tipo":"porcentaje","valor":10})", "ten");
    // Takes off the full 100 percent of the first product, so no reward can improve that line and
    // the search has to move on.
    const PromotionRecord half = promotion(
        R"({"tipo":"porcentaje","valor":100,"aplica":"producto","objetivos":["a"]})", "free");
    // In the first row the line of 3 x 20 has 6 from the percentage, and one free unit is worth
    // 20, so loyalty replaces it while the second line keeps its 4. On 0.5 of an article at 100
    // the unit price exceeds the gross, so the reward stops at 50. The unit of 12.345 is taken off
    // unrounded, because rounding happens later in the line total.
    const LoyaltyCase cases[] = {
        {"enough points: the first line, one unit, replacing its single",
         {ten, five},
         {product("a", 20, 3), product("b", 40)},
         5,
         {"five", "ten"},
         {20, 4}},
        {"one point short", {five}, {product("a", 20)}, 4, {"none"}, {0}},
        {"no customer", {five}, {product("a", 20)}, std::nullopt, {"none"}, {0}},
        {"n below 1 never rewards",
         {promotion(R"({"tipo":"lealtad","n":0})")},
         {product("a", 20)},
         3,
         {"none"},
         {0}},
        {"the first loyalty promotion that finds a line",
         {onlyX, onlyB, five},
         {product("a", 20), product("b", 40)},
         9,
         {"none", "b"},
         {0, 40}},
        {"two that both find lines: only the first, one line",
         {five, onlyB},
         {product("a", 20), product("b", 40)},
         9,
         {"five", "none"},
         {20, 0}},
        {"a unit price of 0 is passed over",
         {five},
         {product("a", 0, 2), product("b", 40)},
         5,
         {"none", "five"},
         {0, 40}},
        {"a line already free is passed over",
         {half, five},
         {product("a", 20), product("b", 40)},
         5,
         {"free", "five"},
         {20, 40}},
        {"a weighed line never totals below zero",
         {five},
         {product("a", 100, 0.5)},
         5,
         {"five"},
         {50}},
        {"the unit free is the unit price itself, not a rounded one",
         {five},
         {product("a", 12.345, 3)},
         5,
         {"five"},
         {12.345}},
        {"lines in a combo are passed over",
         {promotion(R"({"tipo":"combo","valor":10,"objetivos":["a"]})", "combo"), five},
         {product("a", 20), product("b", 40)},
         5,
         {"combo", "five"},
         {10, 40}},
    };
    for (const LoyaltyCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CartLine> lines = c.lines;
        Sale::applyPromotions(lines, c.promotions, noon(), c.points);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(appliedId(lines[i]), c.applied[i]);
            EXPECT_DOUBLE_EQ(lines[i].promotionDiscount, c.discounts[i]);
            // Holds for all rows, whatever the discount: a reward larger than the line's gross
            // would turn a free unit into money owed to the customer.
            EXPECT_GE(Sale::cartLineTotal(lines[i]), 0);
        }
    }
}

// The engine looks promotions up by target instead of trying each on each line; on random carts it
// must pick what trying every valid promotion on every line in list order picks.
TEST(PromotionEngine, IndexedLookupPicksWhatAFullScanPicks)
{
    // The fixed seed lets a failing round be repeated with the same build, and the trace below
    // names the round and line to look at.
    std::mt19937 random(20250611);
    const char *keys[] = {"a", "b", "c", "d", "e"};
    const char *categories[] = {"Bebidas", "Pan", "Frutas"};
    // Combos are left out because the scan below judges lines one at a time and has no step for
    // them.
    const char *kinds[] = {"porcentaje", "precio", "nxm", "mayoreo", "lealtad"};
    const char *scopes[] = {"todo", "producto", "servicio", "categoria", "marca"};
    for (int round = 0; round < 200; ++round) {
        std::vector<PromotionRecord> all;
        for (int i = 0; i < 12; ++i) {
            // The small ranges are chosen to hit the edges often: n can be 0, m can reach or pass
            // n, and a value can be 0. About one row in five ended on 2 January and must be
            // ignored by the engine.
            Core::Json row = {{"id", "p" + std::to_string(i)},
                              {"tipo", kinds[random() % 5]},
                              {"valor", int(random() % 40)},
                              {"n", int(random() % 4)},
                              {"m", int(random() % 3)},
                              {"fecha_inicio", "2025-01-01"},
                              {"fecha_fin", random() % 5 ? "2025-12-31" : "2025-01-02"},
                              {"escalones", {{{"desde", 2}, {"precio", int(random() % 30)}}}}};
            // The last scope is not a known one and so covers all lines. An engine that files
            // promotions by target needs to find these as well as the ones for the whole sale.
            const char *scope = scopes[random() % 5];
            row["aplica"] = scope;
            // Both targets can come out the same, so a lookup by target may meet one promotion
            // twice and must still give the same result. The scope is turned into a string first
            // because comparing the pointers would not compare the text.
            row["objetivos"] = Core::Json::array(
                {std::string(scope) == "categoria" ? categories[random() % 3] : keys[random() % 5],
                 keys[random() % 5]});
            all.emplace_back(row);
        }
        std::vector<CartLine> lines;
        for (int l = 0; l < 6; ++l) {
            // Prices start at 0, which covers lines where no discount is possible. Quantities are
            // whole and at least 1. With no manual discount or membership set, all of these lines
            // may receive a promotion, so the scan does not check that again.
            CartLine line =
                product(keys[random() % 5], double(random() % 50), double(1 + random() % 5));
            line.kind = random() % 3 ? LineKind::Product
                                     : (random() % 2 ? LineKind::Service : LineKind::Appointment);
            if (random() % 2)
                line.category = QString::fromLatin1(categories[random() % 3]);
            lines.push_back(line);
        }
        // Half of the rounds have no customer. Otherwise the points run from 0 to 3, the same
        // range as n, so both outcomes of the points check occur.
        const std::optional<int> points =
            random() % 2 ? std::optional<int>(int(random() % 4)) : std::nullopt;

        std::vector<CartLine> indexed = lines;
        // The engine receives the full list, expired rows included, and has to filter by date
        // itself. The scan gets its list already filtered.
        Sale::PromotionEngine(all).apply(indexed, noon(), points);

        // Filtering keeps the original order, which the scan relies on for ties between equal
        // amounts.
        std::vector<PromotionRecord> valid;
        for (const PromotionRecord &p : all)
            if (Sale::promotionValidAt(p, noon()))
                valid.push_back(p);
        std::vector<CartLine> scanned = lines;
        for (CartLine &line : scanned) {
            const Sale::LinePromotion best = Sale::bestLinePromotion(line, valid);
            // Assigned even when nothing was found, so a line without a promotion ends with no
            // mark and a discount of 0.
            line.appliedPromotion = best.promotion;
            line.promotionDiscount = best.discount;
        }
        // One reward is allowed for the whole sale, not one for each promotion, so the flag lives
        // outside the loop over promotions.
        bool rewarded = false;
        for (const PromotionRecord &p : valid) {
            // The check for missing points comes first because the last condition reads their
            // value. A promotion that passes here but covers no line leaves the flag unset, so the
            // next one gets its turn.
            if (!points || rewarded || p.kind() != Sale::PromotionKind::Loyalty ||
                p.promotionBuyCount() < 1 || *points < p.promotionBuyCount())
                continue;
            for (CartLine &line : scanned) {
                // One unit free, but no more than the line costs, the same limit the loyalty table
                // shows for a weighed line.
                const double reward = std::min(line.unitPrice, Sale::cartLineGross(line));
                // Strictly larger, so a line that is already free or has a price of 0 is passed
                // over. With a unit price of 20 and 20 already off, the reward goes to a later
                // line.
                if (Sale::promotionCoversLine(p, line) && reward > line.promotionDiscount) {
                    line.appliedPromotion = p;
                    line.promotionDiscount = reward;
                    rewarded = true;
                    // Leaves the loop over lines only; the flag set just before makes the
                    // remaining promotions skip.
                    break;
                }
            }
        }
        for (std::size_t l = 0; l < lines.size(); ++l) {
            SCOPED_TRACE(testing::Message() << "round " << round << " line " << l);
            // The ids are compared as well as the amounts, because two promotions can give the
            // same discount and picking the later one would otherwise pass unnoticed.
            EXPECT_EQ(appliedId(indexed[l]), appliedId(scanned[l]));
            EXPECT_DOUBLE_EQ(indexed[l].promotionDiscount, scanned[l].promotionDiscount);
        }
    }
}
