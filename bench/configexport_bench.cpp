// Figures of the configuration export and import of a business with 10,000 products and 500
// services: the document and its text as the clipboard gets them, and the check of that text
// before an import writes anything (network time not included).
#include "business/settings/configexport.h"
#include "business/settings/configimport.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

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
    for (int i = 0; i < services; ++i)
        source.services.push_back({{"id", "s" + std::to_string(i)},
                                   {"nombre", "Servicio " + std::to_string(i)},
                                   {"duracion_minutos", 30},
                                   {"precio", 150},
                                   {"atributos", Core::Json::object()}});
    return source;
}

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
BENCHMARK(BM_ConfigExportText)
    ->Args({10000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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

} // namespace

BENCHMARK_MAIN();
