// The register with a catalog of 10,000, 100,000 and 300,000 items and 200 promotions in force: a
// scan to the cart line (logic alone, and to the repainted ticket), an unknown code with Enter, a
// keystroke in the search field (how long the UI thread is held and how long until the grid shows
// the result), and opening the tab from the kept copy in the store to the first painted grid.

#include "catalog/photos/catalogphotosync.h"
#include "catalog/ui/items/catalogsectionscreen.h"
#include "catalog/ui/items/catalogtab.h"
#include "fakeclock.h"
#include "fakesalereads.h"
#include "heapsettings.h"
#include "inprocessbackend.h"
#include "sale/cart/cart.h"
#include "sale/selling/lineedits.h"
#include "sale/selling/salecatalogloader.h"
#include "sale/selling/salereads.h"
#include "sale/selling/scanrule.h"
#include "sale/ui/sale/salecatalogpane.h"
#include "sale/ui/sale/salescreen.h"
#include "support.h"

#include "../tests/catalog/photos/fakebucket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace {

const char *const kTenant = "d0000000-0000-4000-8000-0000000000a1";

// Gives 13 digits, for example 7500000000042 for item 42, with no check digit worked out. The LL
// suffix is needed because the base does not fit in 32 bits.
std::string barcode(int i)
{
    return std::to_string(7500000000000LL + i);
}

Core::Json productRow(int i)
{
    const char *words[] = {"Agua",  "Pan",    "Leche", "Queso",    "Jabón",
                           "Arroz", "Frijol", "Café",  "Tortilla", "Atún"};
    Core::Json row = {
        {"id", "p" + std::to_string(i)},
        {"nombre", std::string(words[i % 10]) + " " + std::to_string(i)},
        {"codigo_barras", barcode(i)},
        {"sku", "SKU" + std::to_string(i)},
        {"categoria", "Cat " + std::to_string(i % 40)},
        {"precio", 10 + i % 300},
        {"inventariable", true},
        {"inventario", Core::Json::array({{{"existencia", i % 50}, {"sucursal_id", "s1"}}})}};
    if (i % 25 == 0)
        row["unidad"] = "kg";
    return row;
}

// The catalog of `items` products, built once per size (the last size asked for is kept).
const Sale::SaleCatalogRows &catalogRows(int items)
{
    static int built = 0;
    static Sale::SaleCatalogRows rows;
    if (built == items)
        return rows;
    rows = [items] {
        const int kItems = items;
        Sale::SaleCatalogRows r;
        for (int i = 0; i < kItems; ++i)
            r.products.push_back(productRow(i));
        const char *kinds[] = {"porcentaje", "precio", "nxm", "mayoreo"};
        for (int i = 0; i < 200; ++i) {
            Core::Json p = {{"id", "promo" + std::to_string(i)},
                            {"nombre", "Promo " + std::to_string(i)},
                            {"fecha_inicio", "2026-01-01"},
                            {"fecha_fin", "2026-12-31"},
                            {"activa", true}};
            if (i < 20) {
                p["tipo"] = "combo";
                p["valor"] = 30;
                p["objetivos"] = {"p" + std::to_string(i * 7), "p" + std::to_string(i * 7 + 1)};
            } else {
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
    built = items;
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

// The CPU time the calling thread has used so far.
double uiThreadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Heap bytes in use now (what the program holds, whatever the allocator keeps for later).
double heapInUseMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The process's resident size now, after the allocator gave back what it keeps unused.
double residentMb()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLong()) * 4.0 / 1024.0 : 0;
}

// Takes the rows by value so that they live in the coroutine itself and do not depend on the
// caller's object.
QCoro::Task<Sale::SaleCatalogRows> answer(Sale::SaleCatalogRows rows)
{
    co_return rows;
}

int itemsOf(const benchmark::State &state)
{
    return int(state.range(0));
}

// Scan rule, new line and recompute with 200 promotions on a cart of up to 20 lines.
void BM_ScanToCartLine(benchmark::State &state)
{
    const int items = itemsOf(state);
    const Sale::SaleCatalogRows rows = catalogRows(items);
    const Sale::SellableCatalog catalog(rows.products, rows.services, rows.memberships);
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Sale::Cart cart(clock);
    cart.setPromotions(Sale::promotionRecordsFromRows(rows.promotions));
    std::mt19937 random(7);
    std::vector<double> micros;
    for (auto _ : state) {
        if (cart.lineCount() >= 20)
            cart.clearCart();
        const QString code = QString::fromStdString(barcode(int(random() % items)));
        QElapsedTimer timer;
        timer.start();
        const Sale::ScanOutcome outcome = Sale::resolveScan(catalog, code);
        cart.addCartLine(Sale::cartLineForRow(catalog.at(outcome.row), std::optional<double>(1)));
        micros.push_back(timer.nsecsElapsed() / 1000.0);
    }
    percentiles(state, micros, "scan");
}

// Decoding the loaded rows into the sellable catalog (on a worker when the screen loads), and what
// the screen keeps of it.
void BM_DecodeCatalog(benchmark::State &state)
{
    const Sale::SaleCatalogRows &rows = catalogRows(itemsOf(state));
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming(); // reading the heap's figures walks the allocator's lists
        const double before = heapInUseMb();
        state.ResumeTiming();
        Sale::SellableCatalog catalog(rows.products, rows.services, rows.memberships);
        benchmark::DoNotOptimize(catalog.size());
        state.PauseTiming();
        kept = std::max(kept, heapInUseMb() - before);
        state.ResumeTiming();
    }
    state.counters["kept_MB"] = kept;
}

// A screen whose catalog read hands over rows already decoded: for the figures of a loaded screen.
// The rows are made on a worker thread, as the program's reads make them (the kept copy is decoded
// and the synced rows put in order off the UI thread), so they live where the program's rows live
// when the screen lets them go after decoding.
Sale::SaleScreen *openScreen(Sale::Cart &cart, int items)
{
    std::shared_ptr<Sale::SaleCatalogRows> prepared;
    std::thread([&] {
        prepared = std::make_shared<Sale::SaleCatalogRows>(catalogRows(items));
    }).join();
    auto reads = std::make_shared<SaleTest::FakeSaleReads>();
    reads->catalog = [prepared] { return answer(std::move(*prepared)); };
    Core::Json business = {{"tenant_id", kTenant}, {"rol", "admin"}};
    auto session =
        std::make_shared<Core::BusinessSession>(business, QStringLiteral("s1"), std::nullopt);
    auto *screen = new Sale::SaleScreen(cart, reads, session, {});
    screen->resize(1200, 800);
    screen->show();
    TestSupport::waitUntil([&] { return screen->catalogPane()->shownCount() == items; },
                           std::chrono::seconds(120));
    return screen;
}

// Counts the paint events a widget gets.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_paints = 0;
};

// From the scan field's Enter to the ticket repainted with the new line.
void BM_ScanToPaintedTicket(benchmark::State &state)
{
    const int items = itemsOf(state);
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Sale::Cart cart(clock);
    std::unique_ptr<Sale::SaleScreen> screen(openScreen(cart, items));
    auto *field = screen->catalogPane()->searchField();
    std::mt19937 random(11);
    std::vector<double> micros;
    for (auto _ : state) {
        if (cart.lineCount() >= 20)
            cart.clearCart();
        int item = int(random() % items);
        if (item % 25 == 0)
            ++item; // kilo items ask for the weight
        const qsizetype before = cart.lineCount();
        QElapsedTimer timer;
        timer.start();
        field->setText(QString::fromStdString(barcode(item)));
        emit field->returnPressed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen->repaint();
        micros.push_back(timer.nsecsElapsed() / 1000.0);
        if (cart.lineCount() < before)
            state.SkipWithError("the scan added nothing");
        QCoreApplication::processEvents();
    }
    percentiles(state, micros, "painted");
}

// A code that no item carries or names, then Enter: how long the UI thread is held until the
// notice is up.
void BM_UnknownCodeEnter(benchmark::State &state)
{
    const int items = itemsOf(state);
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Sale::Cart cart(clock);
    std::unique_ptr<Sale::SaleScreen> screen(openScreen(cart, items));
    Sale::SaleCatalogPane *pane = screen->catalogPane();
    QLineEdit *field = pane->searchField();
    std::vector<double> micros;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const quint64 before = pane->resultsShown();
        field->setText(QString::number(9990000000000LL + i++));
        TestSupport::waitUntil([&] { return pane->resultsShown() > before; },
                               std::chrono::seconds(5));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        emit field->returnPressed();
        micros.push_back(timer.nsecsElapsed() / 1000.0);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    percentiles(state, micros, "ui_blocked");
}

// One keystroke: how long the UI thread is held, and how long until the grid shows the result
// painted. The screen is opened again every few keystrokes, and the first keystrokes after each
// opening (typed as soon as the grid shows, while what the opening let go is still being freed)
// are also reported on their own.
void BM_SearchKeystroke(benchmark::State &state)
{
    constexpr int kKeysPerOpening = 12;
    constexpr int kFirstKeys = 3;
    const int items = itemsOf(state);
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Sale::Cart cart(clock);
    std::unique_ptr<Sale::SaleScreen> screen;
    std::unique_ptr<PaintCounter> gridPaints;
    const QStringList texts = {QStringLiteral("a"),       QStringLiteral("ag"),
                               QStringLiteral("agu"),     QStringLiteral("agua 1"),
                               QStringLiteral("agua 12"), QString()};
    std::vector<double> blocked;
    std::vector<double> shown;
    std::vector<double> shownCpu;
    std::vector<double> firstShownCpu;
    std::vector<double> clearBlocked;
    std::vector<double> clearShownCpu;
    int key = 0;
    for (auto _ : state) {
        if (key % kKeysPerOpening == 0) {
            state.PauseTiming();
            screen.reset();
            TestSupport::settle();
            screen.reset(openScreen(cart, items));
            gridPaints = std::make_unique<PaintCounter>(screen->catalogPane()->grid()->viewport());
            state.ResumeTiming();
        }
        const int afterOpening = key % kKeysPerOpening;
        const QString text = texts[afterOpening % texts.size()];
        ++key;
        Sale::SaleCatalogPane *pane = screen->catalogPane();
        const quint64 before = pane->resultsShown();
        const int paintsBefore = gridPaints->paints();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = uiThreadCpuMicros();
        pane->searchField()->setText(text);
        blocked.push_back(timer.nsecsElapsed() / 1000.0);
        if (text.isEmpty())
            clearBlocked.push_back(uiThreadCpuMicros() - cpuBefore);
        TestSupport::waitUntil([&] { return pane->resultsShown() > before; },
                               std::chrono::seconds(5));
        // The grid's own repaint of the result came with the events delivered after it was shown;
        // a result equal to the last one asks for none, and is painted here once.
        if (gridPaints->paints() == paintsBefore)
            pane->grid()->viewport()->repaint();
        shown.push_back(timer.nsecsElapsed() / 1000.0);
        const double cpu = uiThreadCpuMicros() - cpuBefore;
        (text.isEmpty() ? clearShownCpu : shownCpu).push_back(cpu);
        if (afterOpening < kFirstKeys)
            firstShownCpu.push_back(cpu);
    }
    percentiles(state, blocked, "ui_blocked");
    percentiles(state, shown, "result_shown");
    // The UI thread's own CPU time, which the machine's other work does not stretch: the whole
    // keystroke to the painted result (typing, and clearing the field), the first keystrokes after
    // an opening, and the clearing keystroke itself.
    percentiles(state, shownCpu, "ui_cpu");
    percentiles(state, firstShownCpu, "first_keys_cpu");
    percentiles(state, clearShownCpu, "clear_shown_cpu");
    percentiles(state, clearBlocked, "clear_cpu");
}

// Opening the tab after the program started: the store is open and holds the kept copy of the
// products (its last full load a minute ago), nothing of it is decoded yet; the backend answers
// that nothing changed and the bucket lists 2,000 photos already on the device. To the first
// painted grid showing every product (the kept copy's), and to the grid of the fresh read with its
// photos.
void BM_OpenSaleTabFromKeptCopy(benchmark::State &state)
{
    const int items = itemsOf(state);
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    const QString tenant = QString::fromLatin1(kTenant);
    const QString branch = QStringLiteral("s1");
    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("store.json"));
    {
        Core::Json kept = Core::Json::array();
        for (int i = 0; i < items; ++i) {
            Core::Json row = productRow(i);
            row["activo"] = true;
            row["actualizado_en"] = "2026-02-01T00:00:00+00:00";
            row["inventario"][0]["actualizado_en"] = "2026-02-01T00:00:00+00:00";
            kept.push_back(std::move(row));
        }
        Bench::keepCatalog(storePath, QStringLiteral("productos:") + tenant + u':' + branch, kept,
                           clock.now());
    }
    CatalogTest::FakeBucket bucket;
    for (int i = 0; i < items; i += std::max(1, items / 2000))
        bucket.put(tenant + QStringLiteral("/foto_producto_") +
                   Catalog::photoSlug(QString::fromStdString(productRow(i)["nombre"])) +
                   QStringLiteral(".jpg"));
    const QString photoRoot = dir.filePath(QStringLiteral("fotos"));
    std::vector<double> millis;
    std::vector<double> synced; // to the grid of the fresh read, with its photos
    // What the process holds with the tab open, above what it held before (the bench's own
    // bucket and the Qt libraries): the store with its kept copies, the decoded copy, the screen.
    const double residentBefore = residentMb();
    const double heapBefore = heapInUseMb();
    double heldMb = 0;
    double heapMb = 0;
    // The first pass downloads the photos; the timed ones find them all on the device.
    // The catalog tab's products section reads every product page by page; the sale screen's sync
    // is told nothing changed.
    const auto answer = [items](const Backend::HttpRequest &request) {
        const QUrlQuery query(request.url);
        if (!request.url.path().endsWith(QStringLiteral("/productos")) ||
            !query.hasQueryItem(QStringLiteral("offset")))
            return QByteArray("[]");
        const int first = query.queryItemValue(QStringLiteral("offset")).toInt();
        const int count = query.queryItemValue(QStringLiteral("limit")).toInt();
        Core::Json page = Core::Json::array();
        for (int i = first; i < std::min(items, first + count); ++i) {
            Core::Json row = productRow(i);
            row["tenant_id"] = kTenant;
            row["activo"] = true;
            page.push_back(std::move(row));
        }
        return QByteArray::fromStdString(page.dump());
    };
    double wholeMb = 0;
    double wholeHeapMb = 0;
    double catalogMb = 0; // of which the catalog tab
    double catalogHeapMb = 0;
    // The timed passes, then one more that also opens the catalog tab's products section.
    for (int pass = 0;; ++pass) {
        const bool withCatalog = pass > 0 && !state.KeepRunningBatch(1);
        auto store = std::make_unique<Core::LocalStore>(storePath);
        TestSupport::runTask(store->load());
        auto backend = Bench::inProcessClient(*store, clock, answer);
        Catalog::CatalogPhotoSync photos(
            *store, bucket, clock, {photoRoot, []() -> QCoro::Task<bool> { co_return true; }});
        Sale::SaleScreenServices services;
        // As the program's sale tab: the kept copy is shown while the fresh read runs.
        auto reads =
            std::make_shared<Sale::BackendSaleReads>(*backend, *store, clock, tenant, branch);
        services.loadCatalogPhotos = [&photos](QString tenantId, Core::IdTextMap products,
                                               Core::IdTextMap serviceNames) {
            return photos.loadCatalogPhotos(std::move(tenantId), std::move(products),
                                            std::move(serviceNames));
        };
        Core::Json business = {{"tenant_id", kTenant},
                               {"rol", "admin"},
                               {"giro_negocio", "papeleria"},
                               {"configuracion", {{"modulos", {{"inventario", true}}}}}};
        auto session = std::make_shared<Core::BusinessSession>(business, branch, std::nullopt);
        services.photoStore = store.get();
        Sale::Cart cart(clock);
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<Sale::SaleScreen> screen(
            new Sale::SaleScreen(cart, reads, session, services));
        screen->resize(1200, 800);
        screen->show();
        TestSupport::waitUntil([&] { return screen->catalogPane()->shownCount() == items; },
                               std::chrono::seconds(120));
        screen->repaint();
        const double firstGrid = timer.nsecsElapsed() / 1e6;
        TestSupport::waitUntil([&] { return !screen->catalogPane()->isLoading(); },
                               std::chrono::seconds(120));
        screen->repaint();
        if (withCatalog) {
            QThreadPool::globalInstance()->waitForDone();
            const double saleOnlyHeapMb = heapInUseMb();
            const double saleOnlyMb = residentMb();
            std::unique_ptr<QWidget> catalogTab(
                Catalog::Ui::makeCatalogTab(*backend, clock, session, {}));
            auto *tabs = static_cast<Catalog::Ui::CatalogTab *>(catalogTab.get())->tabs();
            Catalog::Ui::CatalogSectionScreen *products = nullptr;
            for (int t = 0; t < tabs->count() && !products; ++t)
                products = qobject_cast<Catalog::Ui::CatalogSectionScreen *>(tabs->widget(t));
            if (!products) {
                state.SkipWithError("the catalog tab has no products section");
                break;
            }
            tabs->setCurrentWidget(products);
            catalogTab->resize(1200, 800);
            catalogTab->show();
            TestSupport::waitUntil([&] { return products->hasLoaded(); },
                                   std::chrono::seconds(120));
            catalogTab->repaint();
            QCoreApplication::processEvents();
            // What the program holds at rest: once the work the openings left for later (freeing
            // the rows read, on pooled threads and a part between events) has ended, that is
            // when the heap no longer shrinks.
            for (double heap = heapInUseMb() + 1;;) {
                TestSupport::settle();
                QThreadPool::globalInstance()->waitForDone();
                const double now = heapInUseMb();
                if (now > heap - 0.5)
                    break;
                heap = now;
            }
            wholeMb = residentMb();
            wholeHeapMb = heapInUseMb();
            catalogHeapMb = wholeHeapMb - saleOnlyHeapMb;
            catalogMb = wholeMb - saleOnlyMb;
            catalogTab.reset();
            screen.reset();
            break;
        }
        if (pass > 0) {
            millis.push_back(firstGrid);
            synced.push_back(timer.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
            heldMb = std::max(heldMb, residentMb() - residentBefore);
            heapMb = std::max(heapMb, heapInUseMb() - heapBefore);
        }
        screen.reset();
        TestSupport::runTask(store->flush());
        QCoreApplication::processEvents();
    }
    std::sort(millis.begin(), millis.end());
    state.counters["first_grid_ms"] = millis.empty() ? 0 : millis[millis.size() / 2];
    std::sort(synced.begin(), synced.end());
    state.counters["synced_grid_ms"] = synced.empty() ? 0 : synced[synced.size() / 2];
    state.counters["open_rss_MB"] = heldMb;
    state.counters["open_heap_MB"] = heapMb;
    // The whole process with the sale tab and the catalog tab's products section open (run this
    // benchmark alone for it: the process also holds what earlier ones kept).
    state.counters["whole_rss_MB"] = wholeMb;
    state.counters["whole_heap_MB"] = wholeHeapMb;
    state.counters["catalog_tab_rss_MB"] = catalogMb;
    state.counters["catalog_tab_heap_MB"] = catalogHeapMb;
}

// The item counts every figure runs at.
void itemCounts(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(300000);
}

BENCHMARK(BM_ScanToCartLine)->Apply(itemCounts)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeCatalog)->Apply(itemCounts)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanToPaintedTicket)
    ->Apply(itemCounts)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_UnknownCodeEnter)
    ->Apply(itemCounts)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_SearchKeystroke)
    ->Apply(itemCounts)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenSaleTabFromKeptCopy)
    ->Apply(itemCounts)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    HeapSettings::apply(); // as the program starts: its memory is one of the figures
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
