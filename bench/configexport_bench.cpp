// Figures of the configuration export and import of a business with 10,000 products and 500
// services: the document and its text as the clipboard gets them, and the check of that text
// before an import writes anything (network time not included); then, against the local stand-in,
// the whole import of that text into an empty business and the export read back from it to the
// text the clipboard gets. The last two need the private PostgreSQL of `./dev test` and are left
// out without it.
#include "business/settings/configexport.h"
#include "business/settings/configexportread.h"
#include "business/settings/configimport.h"

#include "standinworld.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Builds the input that the four benchmarks here share. Apart from exportedAt, its content depends
// just on the two counts, and each row is numbered, so no two products or services have the same
// name. The name prefixes are also what removeImported deletes by: change both together.
Business::ConfigExportSource largeBusiness(int products, int services)
{
    Business::ConfigExportSource source;
    source.exportedAt = QDateTime::currentDateTimeUtc();
    source.businessName = u"Abarrotes Doña Rosa"_s;
    source.businessType = u"abarrotes"_s;
    source.configuration =
        Core::Json{{"modulos", {{"inventario", true}}}, {"ticket", {{"ancho", 58}}}};
    source.categoryNames = Core::Json::array({"Abarrotes", "Bebidas", "Lácteos"});
    source.products = Core::Json::array();
    // Code and price follow from i: product 250 gets the barcode 7500000000250 and the price 10.5
    // + 50 = 60.5. Prices repeat after 100 products, while names and barcodes do not. The nullptr
    // values become JSON nulls, so the keys stay present in the row.
    for (int i = 0; i < products; ++i)
        source.products.push_back({{"id", std::to_string(i)},
                                   {"nombre", "Producto número " + std::to_string(i)},
                                   {"codigo_barras", std::to_string(7500000000000LL + i)},
                                   {"sku", nullptr},
                                   {"descripcion", nullptr},
                                   {"categoria", "Abarrotes"},
                                   {"unidad", "pieza"},
                                   {"precio", 10.5 + i % 100},
                                   {"costo", 7.25},
                                   {"inventariable", true},
                                   {"existencia_minima", 3},
                                   {"atributos", Core::Json::object()}});
    source.services = Core::Json::array();
    // The "s" keeps service ids apart from product ids: service 7 is "s7", product 7 is "7".
    for (int i = 0; i < services; ++i)
        source.services.push_back({{"id", "s" + std::to_string(i)},
                                   {"nombre", "Servicio " + std::to_string(i)},
                                   {"duracion_minutos", 30},
                                   {"precio", 150},
                                   {"atributos", Core::Json::object()}});
    return source;
}

// The source is built once, before the loop, so the figure holds the building of the document and
// its conversion to text, not the making of 10,500 rows. range(0) is the product count and
// range(1) the service count, in the order given to Args.
void BM_ConfigExportText(benchmark::State &state)
{
    const Business::ConfigExportSource source =
        largeBusiness(int(state.range(0)), int(state.range(1)));
    qsizetype chars = 0;
    for (auto _ : state) {
        const QString text = Business::configExportText(Business::buildConfigExport(source));
        chars = text.size();
        benchmark::DoNotOptimize(chars);
    }
    state.counters["chars"] = double(chars);
}
// No iteration count is set, so the library picks one for each of the five repetitions; the report
// then shows aggregates such as mean and median instead of the single runs.
BENCHMARK(BM_ConfigExportText)
    ->Args({10000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Times parsing, checking and picking the new items over one text made beforehand. document and
// plan are dereferenced directly, so a change to largeBusiness must still give a text that the
// parse and the check accept.
void BM_ConfigImportCheck(benchmark::State &state)
{
    const QString text = Business::configExportText(
        Business::buildConfigExport(largeBusiness(int(state.range(0)), int(state.range(1)))));
    for (auto _ : state) {
        const Business::ParsedConfigExport parsed = Business::parseConfigExport(text);
        const Business::CheckedConfigImport checked = Business::checkConfigImport(*parsed.document);
        const Core::Json added = Business::newItemsByName({}, checked.plan->products);
        benchmark::DoNotOptimize(added.size());
    }
}
BENCHMARK(BM_ConfigImportCheck)
    ->Args({10000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The demo business of a fresh stand-in (a few seed rows, none of the file's names), so the
// import adds every row of the file.
struct EmptyBusinessOverStandIn
{
    EmptyBusinessOverStandIn() { session = world.signInAs("admin"); }
    // Takes the imported rows away again, so the next import finds an empty business.
    void removeImported()
    {
        // Goes straight to the database rather than through the client. The LIKE patterns match by
        // prefix, so "Producto número 9999" goes and a seed row with another name stays.
        world.server.db().exec(std::string("DELETE FROM productos WHERE nombre LIKE "
                                           "'Producto número %'; DELETE FROM servicios WHERE "
                                           "nombre LIKE 'Servicio %'"));
    }

    // Declared before the session, so it is destroyed after it.
    TestSupport::StandInWorld world;
    Core::SharedBusinessSession session;
};

// Each round parses, checks and imports the same text, then deletes the rows outside the measured
// time. Without that deletion, the second round would meet the names that the first one had added.
void BM_ConfigImportOverStandIn(benchmark::State &state)
{
    // The test comes before the world is built, because building it needs the database.
    if (!TestSupport::databaseAvailable()) {
        state.SkipWithError("no PostgreSQL (PGHOST is empty)");
        return;
    }
    EmptyBusinessOverStandIn business;
    const QString text = Business::configExportText(
        Business::buildConfigExport(largeBusiness(int(state.range(0)), int(state.range(1)))));
    QString summary;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Business::ParsedConfigExport parsed = Business::parseConfigExport(text);
        // Made anew in each round and not const, as its plan is moved into the import below and
        // can't serve twice.
        Business::CheckedConfigImport checked = Business::checkConfigImport(*parsed.document);
        summary = TestSupport::runTask(Business::importConfiguration(*business.world.device.backend,
                                                                     *business.world.device.store,
                                                                     business.session,
                                                                     std::move(*checked.plan)),
                                       std::chrono::minutes(5));
        // The library expects seconds: 2,500,000,000 ns becomes 2.5, reported as 2500 ms because
        // of the Unit setting.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        business.removeImported();
    }
    const std::string ended = summary.toStdString();
    // Guards against a fast figure from an import that did not do the work: with 10,000 products,
    // the summary must contain "10000 productos". Only the last round's summary is looked at, and
    // on a mismatch that summary becomes the error message.
    if (!summary.contains(u"%1 productos"_s.arg(state.range(0))))
        state.SkipWithError(ended.c_str());
}
// UseManualTime makes the value passed to SetIterationTime count, which keeps removeImported out
// of the figure.
BENCHMARK(BM_ConfigImportOverStandIn)
    ->Args({10000, 500})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Imports the business once as untimed preparation, then times reading it back and turning it into
// text. The rounds only read, so the rows stay in place between them.
void BM_ConfigExportOverStandIn(benchmark::State &state)
{
    if (!TestSupport::databaseAvailable()) {
        state.SkipWithError("no PostgreSQL (PGHOST is empty)");
        return;
    }
    EmptyBusinessOverStandIn business;
    // The built document goes to the check directly, without the trip through text, since parsing
    // is no part of this figure.
    Business::CheckedConfigImport checked = Business::checkConfigImport(
        Business::buildConfigExport(largeBusiness(int(state.range(0)), int(state.range(1)))));
    TestSupport::runTask(Business::importConfiguration(*business.world.device.backend,
                                                       *business.world.device.store,
                                                       business.session, std::move(*checked.plan)),
                         std::chrono::minutes(5));
    qsizetype chars = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Core::Json document =
            TestSupport::runTask(Business::readConfigExportData(
                                     *business.world.device.backend, *business.world.device.store,
                                     business.session, QDateTime::currentDateTimeUtc()),
                                 std::chrono::minutes(1));
        chars = Business::configExportText(document).size();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["chars"] = double(chars);
}
BENCHMARK(BM_ConfigExportOverStandIn)
    ->Args({10000, 500})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // A benchmark that was skipped with an error does not change this exit code; it shows in the
    // report alone.
    return 0;
}
