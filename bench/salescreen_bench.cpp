// The register with a 100,000-item catalog and 200 promotions in force: a scan to the cart line
// (logic alone, and to the repainted ticket), a keystroke in the search field (how long the UI
// thread is held and how long until the grid shows the result), and opening the tab from a kept
// copy.

#include "fakeclock.h"
#include "sale/cart/cart.h"
#include "sale/selling/lineedits.h"
#include "sale/selling/scanrule.h"
#include "sale/ui/sale/salecatalogpane.h"
#include "sale/ui/sale/salescreen.h"
#include "support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Also the condition the screen benchmarks wait for. It equals the catalog's size because
// catalogRows() adds products but no services or memberships.
constexpr int kItems = 100000;

// Gives 13 digits, for example 7500000000042 for item 42, with no check digit worked out. The LL
// suffix is needed because the base does not fit in 32 bits.
std::string barcode(int i)
{
    return std::to_string(7500000000000LL + i);
}

// Builds the rows on the first call and returns the same object afterwards, so the benchmarks
// share one catalog. Since it is const, code that wants to move the rows out has to copy them
// first.
const Sale::SaleCatalogRows &catalogRows()
{
    static const Sale::SaleCatalogRows rows = [] {
        Sale::SaleCatalogRows r;
        const char *words[] = {"Agua",  "Pan",    "Leche", "Queso",    "Jabón",
                               "Arroz", "Frijol", "Café",  "Tortilla", "Atún"};
        // Everything derives from the index, so each run gets the same catalog. Item 25 is "Arroz
        // 25" in "Cat 25", costs 35, has 25 in stock and is sold by the kilo; item 50 has no
        // stock.
        for (int i = 0; i < kItems; ++i) {
            Core::Json row = {{"id", "p" + std::to_string(i)},
                              {"nombre", std::string(words[i % 10]) + " " + std::to_string(i)},
                              {"codigo_barras", barcode(i)},
                              {"sku", "SKU" + std::to_string(i)},
                              {"categoria", "Cat " + std::to_string(i % 40)},
                              {"precio", 10 + i % 300},
                              {"inventariable", true},
                              {"inventario", Core::Json::array({{{"existencia", i % 50},
                                                                 {"sucursal_id", "s1"}}})}};
            if (i % 25 == 0)
                row["unidad"] = "kg";
            r.products.push_back(std::move(row));
        }
        const char *kinds[] = {"porcentaje", "precio", "nxm", "mayoreo"};
        for (int i = 0; i < 200; ++i) {
            // The date range has to include 2 March 2026, the day the fake clocks below are set
            // to, or the promotions would not be in force.
            Core::Json p = {{"id", "promo" + std::to_string(i)},
                            {"nombre", "Promo " + std::to_string(i)},
                            {"fecha_inicio", "2026-01-01"},
                            {"fecha_fin", "2026-12-31"},
                            {"activa", true}};
            // The first twenty are combos of two neighbouring products: i = 3 pairs p21 with p22.
            if (i < 20) {
                p["tipo"] = "combo";
                p["valor"] = 30;
                p["objetivos"] = {"p" + std::to_string(i * 7), "p" + std::to_string(i * 7 + 1)};
            } else {
                // The type and the target both follow from i. Odd numbers give "precio" or
                // "mayoreo" on one product, even ones "porcentaje" or "nxm" on a category: 21 is a
                // "precio" for p273, 22 an "nxm" for "Cat 22". The fields n, m and escalones are
                // filled in whatever the type.
                p["tipo"] = kinds[i % 4];
                p["valor"] = 10;
                p["n"] = 3;
                p["m"] = 2;
                p["escalones"] = Core::Json::array({{{"desde", 6}, {"precio", 8}}});
                p["aplica"] = i % 2 ? "producto" : "categoria";
                p["objetivos"] = i % 2 ? Core::Json::array({"p" + std::to_string(i * 13 % kItems)})
                                       : Core::Json::array({"Cat " + std::to_string(i % 40)});
            }
            r.promotions.push_back(std::move(p));
        }
        return r;
    }();
    return rows;
}

// Sorts the caller's samples in place, so the order of measurement is lost. With 2,000 samples p50
// is element 1000 and p99 element 1980; with few samples p99 is simply the largest, as element 59
// of 60. Without samples no counter is written.
void percentiles(benchmark::State &state, std::vector<double> &micros, const char *prefix)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters[std::string(prefix) + "_p50_us"] = micros[micros.size() / 2];
    state.counters[std::string(prefix) + "_p99_us"] =
        micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// The second field of statm is the number of resident pages, counted here as 4 KB each, so 1,000
// pages give 4,000. If the file cannot be opened the result is 0.
long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// Takes the rows by value so that they live in the coroutine itself and do not depend on the
// caller's object.
QCoro::Task<Sale::SaleCatalogRows> answer(Sale::SaleCatalogRows rows)
{
    co_return rows;
}

// Scan rule, new line and recompute with 200 promotions on a cart of up to 20 lines.
void BM_ScanToCartLine(benchmark::State &state)
{
    const Sale::SaleCatalogRows rows = catalogRows();
    // Decoded before the loop, because BM_DecodeCatalog measures that step separately.
    const Sale::SellableCatalog catalog(rows.products, rows.services, rows.memberships);
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Sale::Cart cart(clock);
    cart.setPromotions(Sale::promotionRecordsFromRows(rows.promotions));
    // The fixed seed repeats the same sequence of items in each run, which keeps the figures
    // comparable.
    std::mt19937 random(7);
    std::vector<double> micros;
    for (auto _ : state) {
        // Keeps the cart small, so the recompute does not grow with the number of iterations.
        // Clearing happens before the timer starts and so stays out of the percentiles, though the
        // library's own time includes it.
        if (cart.lineCount() >= 20)
            cart.clearCart();
        const QString code = QString::fromStdString(barcode(int(random() % kItems)));
        QElapsedTimer timer;
        timer.start();
        const Sale::ScanOutcome outcome = Sale::resolveScan(catalog, code);
        // The outcome is used unchecked because each code drawn belongs to an item of the catalog.
        // The quantity 1 is given outright, also for items sold by the kilo.
        cart.addCartLine(Sale::cartLineForRow(catalog.at(outcome.row), std::optional<double>(1)));
        micros.push_back(timer.nsecsElapsed() / 1000.0);
    }
    percentiles(state, micros, "scan");
}

// The rows come as the catalog cache hands them over: already decoded, moved to the screen.
// Decoding the loaded rows into the sellable catalog (on a worker when the screen loads).
void BM_DecodeCatalog(benchmark::State &state)
{
    // A reference, not a copy, so the rows are in memory before the first reading and only the
    // decoded catalog adds to it.
    const Sale::SaleCatalogRows &rows = catalogRows();
    long addedKb = 0;
    for (auto _ : state) {
        const long before = residentKb();
        Sale::SellableCatalog catalog(rows.products, rows.services, rows.memberships);
        benchmark::DoNotOptimize(catalog.size());
        // Read while the catalog is still alive. The largest growth is kept because later
        // iterations can reuse memory freed by earlier ones and then show little or none.
        addedKb = std::max(addedKb, residentKb() - before);
    }
    // What the screen keeps of a 100,000-item catalog.
    state.counters["kept_MB"] = double(addedKb) / 1024.0;
}

// The caller owns the returned screen and holds it in a unique_ptr. The cart and the clock are
// passed by reference, so callers declare them before the screen and they are destroyed after it.
Sale::SaleScreen *openScreen(Sale::Cart &cart, const Core::Clock &clock,
                             std::shared_ptr<Sale::SaleCatalogRows> prepared = nullptr)
{
    // This copies the whole catalog. BM_OpenSaleTab passes its own copy to keep that cost out of
    // its time.
    if (!prepared)
        prepared = std::make_shared<Sale::SaleCatalogRows>(catalogRows());
    Sale::SaleScreenServices services;
    // Sharing the pointer keeps the rows alive for as long as the loader exists. They are moved
    // out, not copied, so one prepared copy serves one load.
    services.loadCatalogRows = [prepared] { return answer(std::move(*prepared)); };
    Core::Json business = {{"tenant_id", "t1"}, {"rol", "admin"}};
    auto session =
        std::make_shared<Core::BusinessSession>(business, QStringLiteral("s1"), std::nullopt);
    auto *screen = new Sale::SaleScreen(session, cart, {}, services, clock);
    screen->resize(1200, 800);
    screen->show();
    return screen;
}

// From the scan field's Enter to the ticket repainted with the new line.
void BM_ScanToPaintedTicket(benchmark::State &state)
{
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Sale::Cart cart(clock);
    std::unique_ptr<Sale::SaleScreen> screen(openScreen(cart, clock));
    // The scans must not start before the catalog has arrived, or their codes would find no item.
    TestSupport::waitUntil([&] { return screen->catalog()->size() == kItems; },
                           std::chrono::seconds(60));
    auto *field = screen->catalogPane()->searchField();
    std::mt19937 random(11);
    std::vector<double> micros;
    for (auto _ : state) {
        if (cart.lineCount() >= 20)
            cart.clearCart();
        int item = int(random() % kItems);
        // Moving up by one cannot leave the catalog: the last kilo item is 99975, which becomes
        // 99976.
        if (item % 25 == 0)
            ++item; // kilo items ask for the weight
        const qsizetype before = cart.lineCount();
        QElapsedTimer timer;
        timer.start();
        field->setText(QString::fromStdString(barcode(item)));
        emit field->returnPressed();
        // Objects given to deleteLater() would otherwise wait for an event loop. Here they go
        // before the repaint, and their destruction is part of the measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen->repaint();
        micros.push_back(timer.nsecsElapsed() / 1000.0);
        if (cart.lineCount() < before)
            state.SkipWithError("the scan added nothing");
        // Handles what is still queued after the sample is taken, so that it does not pile up in
        // the next one.
        QCoreApplication::processEvents();
    }
    percentiles(state, micros, "painted");
}

// One keystroke: how long the UI thread is held, and how long until the grid shows the result.
void BM_SearchKeystroke(benchmark::State &state)
{
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Sale::Cart cart(clock);
    std::unique_ptr<Sale::SaleScreen> screen(openScreen(cart, clock));
    TestSupport::waitUntil([&] { return screen->catalog()->size() == kItems; },
                           std::chrono::seconds(60));
    Sale::SaleCatalogPane *pane = screen->catalogPane();
    QLineEdit *field = pane->searchField();
    // A query that grows letter by letter, then an empty one that clears it. Neighbouring texts
    // differ, also from the last back to the first, so each setText() is a real change. Sixty
    // iterations use each text ten times.
    const QStringList texts = {QStringLiteral("a"),       QStringLiteral("ag"),
                               QStringLiteral("agu"),     QStringLiteral("agua 1"),
                               QStringLiteral("agua 12"), QString()};
    std::vector<double> blocked;
    std::vector<double> shown;
    int i = 0;
    for (auto _ : state) {
        const QString text = texts[i++ % texts.size()];
        // Read before the text is set, so a result that appears while setText() is still running
        // counts as well.
        const quint64 before = pane->resultsShown();
        QElapsedTimer timer;
        timer.start();
        field->setText(text);
        // Both samples start from the same moment, so the time to the shown result includes the
        // time the thread was held.
        blocked.push_back(timer.nsecsElapsed() / 1000.0);
        TestSupport::waitUntil([&] { return pane->resultsShown() > before; },
                               std::chrono::seconds(5));
        pane->grid()->viewport()->repaint();
        shown.push_back(timer.nsecsElapsed() / 1000.0);
    }
    percentiles(state, blocked, "ui_blocked");
    percentiles(state, shown, "result_shown");
}

// Opening the tab with the catalog already at hand (a kept copy): to the first painted grid.
void BM_OpenSaleTab(benchmark::State &state)
{
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    catalogRows(); // built once, outside the measurement
    std::vector<double> millis;
    for (auto _ : state) {
        Sale::Cart cart(clock);
        // The loader empties the rows it is given, so each iteration needs a fresh copy, made
        // before the timer starts.
        auto prepared = std::make_shared<Sale::SaleCatalogRows>(catalogRows());
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<Sale::SaleScreen> screen(openScreen(cart, clock, prepared));
        // Waits for the pane to show the items, not just for the catalog to be loaded.
        TestSupport::waitUntil([&] { return screen->catalogPane()->shownCount() == kItems; },
                               std::chrono::seconds(60));
        screen->repaint();
        millis.push_back(timer.nsecsElapsed() / 1e6);
        // The screen goes before its cart, and after the time was taken. The events left over are
        // then handled outside the sample too.
        screen.reset();
        QCoreApplication::processEvents();
    }
    std::sort(millis.begin(), millis.end());
    state.counters["first_grid_ms"] = millis[millis.size() / 2];
}

// The iterations are fixed because they decide how many samples the percentiles rest on. The
// benchmarks that wait for the screen use real time, since CPU time would miss the waiting.
BENCHMARK(BM_ScanToCartLine)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeCatalog)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanToPaintedTicket)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SearchKeystroke)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSaleTab)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication reads it, and it replaces a platform chosen by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
