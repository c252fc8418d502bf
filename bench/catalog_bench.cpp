// Figures of the catalog, each at 10,000, 100,000 and 300,000 items:
// - the "Productos" section: time from building the screen to its painted list when the rows come
//   at once (a warm cache), and how long one search keystroke blocks the UI thread;
// - a photo sync of the items' names with 2,000 listed photos where nothing changed: time and
//   bucket calls.
#include "catalog/items/catalogsection.h"
#include "catalog/photos/catalogphotosync.h"
#include "catalog/ui/items/catalogsectionscreen.h"
#include "core/store/localstore.h"
#include "core/ui/kit/theme/theme.h"
#include "fakeclock.h"
#include "support.h"

#include "../tests/catalog/items/sessions.h"
#include "../tests/catalog/photos/fakebucket.h"
#include "../tests/catalog/ui/items/fakerepository.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

// Row i carries its number padded to six digits: i = 12 gives the name "Producto 000012", the
// barcode "750000012", a price of 22 and a stock of 5 (12 % 7). The id pads the same text again to
// twelve digits. The search text used below relies on this padding for the number of names it
// fits.
Core::Json manyProducts(int count)
{
    Core::Json rows = Core::Json::array();
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i).rightJustified(6, u'0');
        rows.push_back(
            {{"id", Core::toStd(u"00000000-0000-4000-8000-"_s + n.rightJustified(12, u'0'))},
             {"nombre", Core::toStd(u"Producto "_s + n)},
             {"codigo_barras", Core::toStd(u"750"_s + n)},
             {"unidad", "pieza"},
             {"precio", 10 + i % 90},
             {"inventariable", i % 3 == 0},
             {"existencia_minima", 2},
             {"activo", true},
             {"atributos", Core::Json::object()},
             {"inventario", Core::Json::array({{{"sucursal_id", CatalogTest::branchA},
                                                {"existencia", i % 7}}})}});
    }
    return rows;
}

// The answer of the `id, nombre` read: the backend sends these two columns, not the whole rows.
Core::Json idNames(const Core::Json &rows)
{
    Core::Json names = Core::Json::array();
    for (const auto &row : rows)
        names.push_back({{"id", row["id"]}, {"nombre", row["nombre"]}});
    return names;
}

void ProductsSectionPaintedList(benchmark::State &state)
{
    const auto repository = std::make_shared<CatalogTest::FakeRepository>();
    repository->rows = manyProducts(int(state.range(0)));
    repository->idNames = idNames(repository->rows);
    const auto session = CatalogTest::session("papeleria", {{"inventario", true}});
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Catalog::Ui::CatalogSectionScreen screen(
            repository, Catalog::catalogSection(Catalog::SectionId::Products, session), {});
        screen.resize(900, 700);
        screen.show();
        TestSupport::waitUntil([&] { return screen.hasLoaded(); });
        screen.repaint();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Each opening starts from a program at rest: the rows the last one read are let go, a
        // hundred at a time between events (a settle delivers a thousand turns of the loop).
        for (int turns = 0; turns < int(state.range(0)) / 100000 + 1; ++turns)
            TestSupport::settle();
    }
}
// The item counts every figure runs at.
void itemCounts(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(ProductsSectionPaintedList)->Apply(itemCounts)->UseManualTime()->Iterations(3);

void ProductsSectionSearchKeystroke(benchmark::State &state)
{
    const auto repository = std::make_shared<CatalogTest::FakeRepository>();
    repository->rows = manyProducts(int(state.range(0)));
    const auto session = CatalogTest::session("papeleria", {{"inventario", true}});
    Catalog::Ui::CatalogSectionScreen screen(
        repository, Catalog::catalogSection(Catalog::SectionId::Products, session), {});
    screen.resize(900, 700);
    screen.show();
    TestSupport::waitUntil([&] { return screen.hasLoaded(); });
    auto *search = screen.findChild<QLineEdit *>(u"searchField"_s);
    const QString typed = u"producto 0012"_s;
    std::vector<double> blocks;
    for (auto _ : state) {
        for (int i = 1; i <= typed.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            search->setText(typed.left(i));
            QCoreApplication::processEvents();
            blocks.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        search->clear();
        QCoreApplication::processEvents();
    }
    std::sort(blocks.begin(), blocks.end());
    state.counters["p99_ms"] =
        blocks[std::min(blocks.size() - 1, size_t(double(blocks.size()) * 0.99))];
    state.counters["max_ms"] = blocks.back();
}
BENCHMARK(ProductsSectionSearchKeystroke)->Apply(itemCounts)->Iterations(3);

void PhotoSyncNothingChanged(benchmark::State &state)
{
    QTemporaryDir dir;
    Core::LocalStore store(dir.path() + u"/store.json"_s);
    runTask(store.load());
    TestSupport::FakeClock clock;
    CatalogTest::FakeBucket bucket;
    const QString tenant = QString::fromLatin1(CatalogTest::tenantA);
    Catalog::IdTextMap names;
    for (int i = 0; i < int(state.range(0)); ++i) {
        const QString n = QString::number(i).rightJustified(6, u'0');
        names.insert(u"00000000-0000-4000-8000-"_s + n.rightJustified(12, u'0'), u"item"_s + n);
        if (i % (int(state.range(0)) / 2000) == 0)
            bucket.put(tenant + u"/foto_producto_item"_s + n + u".jpg"_s);
    }
    Catalog::CatalogPhotoSync sync(
        store, bucket, clock,
        {dir.path() + u"/fotos"_s, []() -> QCoro::Task<bool> { co_return true; }});
    runTask(sync.loadCatalogPhotos(tenant, names),
            std::chrono::minutes(2)); // every photo is here now
    for (auto _ : state) {
        sync.forgetListingTimes();
        const int lists = bucket.listCalls;
        const int downloads = bucket.downloads;
        QElapsedTimer timer;
        timer.start();
        const Catalog::IdTextMap photos = runTask(sync.loadCatalogPhotos(tenant, names));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["photos"] = double(photos.size());
        state.counters["list_calls"] = bucket.listCalls - lists;
        state.counters["downloads"] = bucket.downloads - downloads;
    }
}
BENCHMARK(PhotoSyncNothingChanged)->Apply(itemCounts)->UseManualTime()->Iterations(5);

} // namespace

// The application lives in main: one left to the exit handlers crashed there after the Qt libraries
// had gone.
int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is built, so this must come first. A value
    // set by the caller is kept, which allows a run on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Test mode moves Qt's standard locations to separate test folders, away from the user's own
    // data; it has to be on before a path is asked for.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Core::Ui::installTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
