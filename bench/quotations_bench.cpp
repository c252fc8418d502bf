// Figures of the quotations: building the PDF of a 200-line quotation (several pages), and the
// quotations tab's time from first show to a painted list of 5,000 quotations against the local
// stand-in. The second needs the private PostgreSQL of `./dev test` and is left out without it.
#include "customers/quotations/quotationpdf.h"
#include "customers/ui/quotations/quotationsscreen.h"
#include "sale/cart/cart.h"

#include "shiftfixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Times two costs of quotations: rendering a long one to PDF, and opening the tab that lists
// thousands. The PDF benchmark works purely from JSON made before its loop, so it runs anywhere.
// The tab benchmark inserts its rows straight into the database, then builds a new screen per
// iteration and waits for its first finished load before painting. Both need the application
// object that main creates before running them.
void BM_BuildQuotationPdf200Lines(benchmark::State &state)
{
    Customers::loadQuotationFonts();
    const Core::Json header = {{"folio", 42},
                               {"moneda", "USD"},
                               {"tipo_cambio", 17.5},
                               {"creado_en", "2026-03-02T18:00:00Z"},
                               {"vence_en", "2026-04-01T06:00:00Z"},
                               {"cliente_nombre", "Rosa Pérez"},
                               {"cliente_telefono", "5512345678"},
                               {"atendio", "Laura"},
                               {"subtotal", 40000},
                               {"descuento", 200},
                               {"con_iva", true},
                               {"iva", 6368},
                               {"total", 46168},
                               {"dias_vigencia", 30},
                               {"condiciones", "Pago al contado"},
                               {"emisor_rfc", "XAXX010101000"}};
    Core::Json lines = Core::Json::array();
    // The optional parts are spread unevenly so that lines differ in height and content: a note on
    // 50 lines, a list price above the unit price on 40, a discount on 20. Both branches of each
    // conditional are wrapped as Json because a number or text and a null share no common type.
    for (int i = 0; i < 200; ++i)
        lines.push_back(
            {{"cantidad", 1 + i % 3},
             {"descripcion",
              "Tornillo hexagonal de acero inoxidable 3/8 x 2 pulgadas " + std::to_string(i)},
             {"nota", i % 4 == 0 ? Core::Json("Entrega en sitio") : Core::Json(nullptr)},
             {"precio_lista", i % 5 == 0 ? Core::Json(220) : Core::Json(nullptr)},
             {"precio_unitario", 200},
             {"descuento", i % 10 == 0 ? 20 : 0}});
    // Kept outside the loop so that the counter can report the size of the last PDF.
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = Customers::buildQuotationPdf(header, lines, u"Ferretería Luna"_s);
        bytes = pdf.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pdf_bytes"] = double(bytes);
}
// Five repetitions are run and the summary figures, such as the median, are printed in place of
// each run.
BENCHMARK(BM_BuildQuotationPdf200Lines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_QuotationsTab5000(benchmark::State &state)
{
    if (!TestSupport::databaseAvailable()) {
        state.SkipWithError("no PostgreSQL (PGHOST is empty)");
        return;
    }
    ShiftTests::StandInShift world;
    // Quotation g was created g minutes ago, so the 5,000 have distinct times reaching back about
    // three and a half days. The validity runs from 1 to 60 days: g = 59 gives 60, and g = 60
    // gives 1 again.
    world.db.exec(
        "INSERT INTO cotizaciones (tenant_id, folio, cliente_nombre, total, creado_en, "
        "dias_vigencia, vence_en)"
        " SELECT '" +
        std::string(ShiftTests::kTenant) +
        "', g, 'Cliente ' || g, g * 10,"
        " now() - make_interval(mins => g), 1 + g % 60, now() FROM generate_series(1, 5000) g");
    // Declared before the loop because each screen is given this same cart and must be gone before
    // it.
    Sale::Cart cart(world.clock);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Construction is part of the measured time; destruction comes after the time is recorded.
        Customers::Ui::QuotationsScreen screen(Customers::QuotationBackend(*world.backend),
                                               world.clock, world.session("admin"), cart, {}, {});
        screen.resize(480, 800);
        screen.show();
        TestSupport::waitUntil([&] { return screen.finishedLoads() >= 1; },
                               std::chrono::seconds(60));
        screen.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // The wait can also end by running out of its 60 seconds, and that time must not pass as a
        // result.
        if (screen.finishedLoads() < 1)
            state.SkipWithError("the list did not arrive");
    }
}
BENCHMARK(BM_QuotationsTab5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // A variable that is set but empty counts as missing here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
