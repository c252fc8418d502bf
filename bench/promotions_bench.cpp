// recomputeCart with 200 promotions in force: 20 combos of three pieces and 180 per-line promotions
// of every kind and scope, on a 50-line and a 300-line cart of a customer with points.

#include "fakeclock.h"
#include "sale/cart/cart.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Product targets and the cart's product lines from number 60 on are drawn from this range. A
// larger range makes it rarer for a promotion to meet a line.
constexpr int productCount = 400;
constexpr int categoryCount = 12;

// Promotions and cart lines build their ids and categories with these three helpers, so a target
// and a line's key are equal text when they mean the same item.
std::string productId(int i)
{
    return "prod-" + std::to_string(i);
}
std::string serviceId(int i)
{
    return "serv-" + std::to_string(i);
}
std::string category(int i)
{
    return "Categoría " + std::to_string(i);
}

// Draws from the caller's generator and moves it on, so adding or removing a draw here also
// changes the cart lines made afterwards.
std::vector<Sale::PromotionRecord> promotionsInForce(std::mt19937 &random)
{
    std::vector<Sale::PromotionRecord> promotions;
    // The limits on days and hours leave every promotion in force at the benchmark's fixed time,
    // Wednesday 11 June 2025 at 12:30. Moving that clock outside 2025, to a weekend or to the
    // night would drop some or all of them.
    const auto base = [&](int i, const char *kind) {
        Core::Json row = {{"id", "promo-" + std::to_string(i)},
                          {"tenant_id", "t1"},
                          {"nombre", "Promoción " + std::to_string(i)},
                          {"tipo", kind},
                          {"fecha_inicio", "2025-01-01"},
                          {"fecha_fin", "2025-12-31"},
                          {"activa", true}};
        if (i % 3 == 0)
            row["dias"] = {1, 2, 3, 4, 5};
        if (i % 4 == 0) {
            row["hora_inicio"] = "08:00:00";
            row["hora_fin"] = "21:00:00";
        }
        return row;
    };
    // The combos' pieces are products that the carts below sell, so each combo is looked for in
    // earnest.
    for (int i = 0; i < 20; ++i) {
        Core::Json row = base(i, "combo");
        row["valor"] = 30 + int(random() % 60);
        row["objetivos"] = {productId(int(random() % 60)), productId(int(random() % 60)),
                            productId(int(random() % 60))};
        promotions.emplace_back(row);
    }
    const char *kinds[] = {"porcentaje", "precio", "nxm", "mayoreo", "lealtad"};
    const char *scopes[] = {"producto", "servicio", "categoria", "todo"};
    for (int i = 20; i < 200; ++i) {
        // The kind changes with each i and the scope with every fifth, so the 20 pairs repeat
        // every 20 rows and each occurs nine times in 180. For example, i = 27 gives "nxm" (27 % 5
        // = 2) and "servicio" (27 / 5 = 5, 5 % 4 = 1).
        const char *kind = kinds[i % 5];
        const char *scope = scopes[(i / 5) % 4];
        Core::Json row = base(i, kind);
        row["aplica"] = scope;
        // Each row gets the fields of all kinds, whatever its own kind is. Line quantities run
        // from 1 to 8, so they can reach both tiers, and the tier prices 8 and 6 lie below the
        // lowest unit price, 10.
        row["valor"] = 5 + int(random() % 30);
        row["n"] = 2 + int(random() % 4);
        row["m"] = 1 + int(random() % 2);
        row["escalones"] = {{{"desde", 3}, {"precio", 8}}, {{"desde", 6}, {"precio", 6}}};
        Core::Json targets = Core::Json::array();
        for (int t = 0; t < 8; ++t) {
            if (std::string(scope) == "categoria")
                targets.push_back(category(int(random() % categoryCount)));
            else if (std::string(scope) == "servicio")
                targets.push_back(serviceId(int(random() % 40)));
            else
                targets.push_back(productId(int(random() % productCount)));
        }
        row["objetivos"] = targets;
        promotions.emplace_back(row);
    }
    return promotions;
}

std::vector<Sale::CartLine> cartLines(std::mt19937 &random, int count)
{
    std::vector<Sale::CartLine> lines;
    for (int i = 0; i < count; ++i) {
        Sale::CartLine line;
        // Every fifth line is a service: 10 of 50 lines, 60 of 300. Product lines before number 60
        // sell the product of their own number, which keeps them in the range the combos draw
        // from.
        const bool service = i % 5 == 4;
        line.kind = service ? Sale::LineKind::Service : Sale::LineKind::Product;
        const std::string id = service ? serviceId(int(random() % 40))
                                       : productId(i < 60 ? i : int(random() % productCount));
        line.itemId = QString::fromStdString(id) + QString::number(i); // distinct lines, no merging
        line.description = QString::fromStdString(id);
        line.promotionKey = QString::fromStdString(id);
        line.category = QString::fromStdString(category(int(random() % categoryCount)));
        line.unitPrice = 10 + double(random() % 9000) / 100;
        line.listPrice = line.unitPrice;
        line.quantity = double(1 + random() % 8);
        lines.push_back(std::move(line));
    }
    return lines;
}

void recomputeCart(benchmark::State &state)
{
    // The fixed seed gives each run and repetition the same promotions and lines, and the 50-line
    // cart equals the first 50 lines of the 300-line one. The promotions must be drawn before the
    // lines to keep this data.
    std::mt19937 random(42);
    TestSupport::FakeClock clock(QDateTime(QDate(2025, 6, 11), QTime(12, 30)));
    Sale::Cart cart(clock);
    cart.setPromotions(promotionsInForce(random));
    cart.setCustomer(Core::Json{{"id", "c1"}, {"nombre", "Ana"}, {"puntos", 4}});
    cart.addCartLines(cartLines(random, int(state.range(0))));
    // Merged lines would leave a smaller cart than the argument says, and the figure would stand
    // under the wrong size.
    if (cart.lineCount() != state.range(0)) {
        state.SkipWithError("the cart merged lines");
        return;
    }
    // Counted once before the timed loop, as evidence that promotions really apply to this cart;
    // zero would mean the figure covers only fruitless matching.
    int promoted = 0;
    for (const Sale::CartLine &line : cart.lines())
        promoted += line.appliedPromotion.has_value();
    state.counters["lines_promoted"] = promoted;

    for (auto _ : state) {
        cart.recomputeCart();
        benchmark::DoNotOptimize(cart.cartTotal());
    }
}

} // namespace

// Each size runs 15 times and only the summary, such as mean, median and deviation, is printed.
BENCHMARK(recomputeCart)
    ->Arg(50)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// This main creates no Qt application object, so code measured here must not need one or its event
// loop.
BENCHMARK_MAIN();
