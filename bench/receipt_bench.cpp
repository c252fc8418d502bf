// Figures of the receipt and the cash-shift screen: building the PDF of a 50-line sale (median and
// size), and the shift screen's time from first show to a painted list of 2,000 sales against the
// local stand-in. The second needs the private PostgreSQL of `./dev test` and is left out without
// it.
#include "sale/receipt/documentfonts.h"
#include "sale/receipt/receiptdocument.h"
#include "sale/ui/shifts/shiftscreen.h"

#include "shiftfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Times a receipt PDF built from fixed JSON, and a cash shift holding 2,000 sales read from a real
// database. The shift benchmark runs in two modes chosen by its argument: the read through
// ShiftBook alone, or a whole screen from construction to paint, so that the difference shows what
// the interface adds. It first opens a shift through the backend, then fills it directly by SQL.
// Both modes check that the full number of sales arrived, since a partial read would give a
// flattering time.
void BM_BuildReceiptPdf50Lines(benchmark::State &state)
{
    Sale::loadDocumentFonts();
    Core::Json lines = Core::Json::array();
    for (int i = 0; i < 50; ++i) {
        Core::Json line = {{"descripcion", "Refresco de cola 600 ml sabor original"},
                           {"cantidad", 1 + i % 3},
                           {"importe", 18.0 * (1 + i % 3)}};
        // Ten of the 50 lines carry a promotion, which adds keys to the line and leaves `importe`
        // as it was. The discount is the 10% its text names: 1.8 of 18.
        if (i % 5 == 0)
            line.update({{"bruto", 18.0},
                         {"descuento", 1.8},
                         {"promocion", "Bebidas 10% (del 01/03/2026 al 31/03/2026)"}});
        lines.push_back(line);
    }
    const Core::Json payments = Core::Json::parse(R"([{"metodo": "efectivo", "monto": 2000}])");
    qsizetype bytes = 0;
    for (auto _ : state) {
        // The amounts 12.5 and 1987.5 add up to the single cash payment of 2000. The current time
        // is read inside the loop, a negligible part of each build.
        const Sale::ReceiptDocument document = Sale::buildReceiptPdf(
            u"Ana López"_s, QDateTime::currentDateTime(), u"a1b2c3d4-0000-4000-8000-000000000001"_s,
            Core::Json::object(), lines, u"Abarrotes Lupita"_s, 12.5, 1987.5, payments);
        bytes = document.pdf.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_BuildReceiptPdf50Lines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ShiftScreen2000Sales(benchmark::State &state)
{
    if (!TestSupport::databaseAvailable()) {
        state.SkipWithError("no PostgreSQL (PGHOST is empty)");
        return;
    }
    ShiftTests::StandInShift world;
    // The shift has to be open before the SQL below runs, because that statement looks it up by
    // register and state. With no open shift its first part would be empty and no sale would be
    // inserted.
    TestSupport::runTask(
        world.backend->rpc(u"abrir_turno"_s, Core::Json{{"p_caja_id", ShiftTests::kRegister},
                                                        {"p_fondo_inicial", 500}}));
    const std::string reg = ShiftTests::kRegister;
    // One statement fills three tables so that the sale ids generated in `v` can be passed on to
    // the lines and payments. PostgreSQL runs the insert in `d` to the end although nothing reads
    // from it. Each sale is consistent: 2 x 18 = 36, paid with 50, change 14. They are one second
    // apart, so all lie within the last 34 minutes or so.
    world.db.exec("WITH t AS (SELECT id, tenant_id, sucursal_id FROM turnos WHERE caja_id = '" +
                  reg +
                  "' AND estado = 'abierto'),"
                  " v AS (INSERT INTO ventas (id, tenant_id, sucursal_id, caja_id, turno_id, "
                  "usuario_id, origen, creado_en,"
                  "       subtotal, descuento, total, pagado, cambio)"
                  "   SELECT gen_random_uuid(), t.tenant_id, t.sucursal_id, '" +
                  reg +
                  "', t.id,"
                  "          'd0000000-0000-4000-8000-000000000001', 'online', now() - "
                  "make_interval(secs => g), 36, 0, 36, 50, 14"
                  "     FROM t, generate_series(1, 2000) g RETURNING id, tenant_id),"
                  " d AS (INSERT INTO venta_detalle (venta_id, tenant_id, orden, descripcion, "
                  "cantidad, precio_unitario, importe)"
                  "   SELECT id, tenant_id, 1, 'Refresco de cola 600 ml', 2, 18, 36 FROM v)"
                  " INSERT INTO venta_pagos (venta_id, tenant_id, orden, metodo, monto) SELECT id, "
                  "tenant_id, 1, 'efectivo', 50 FROM v");
    if (state.range(0) == 0) { // the read alone: four pages of 500
        // One book serves all iterations, so this mode measures repeated reads and not its
        // construction.
        Sale::ShiftBook book(*world.backend, world.store, world.clock);
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            const Sale::ShiftState read =
                TestSupport::runTask(book.load(QString::fromLatin1(ShiftTests::kRegister)));
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
            if (read.sales.size() != 2000)
                state.SkipWithError("the read did not hold 2,000 sales");
        }
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Each screen gets its own ShiftBook, and building both is inside the measured time.
        Sale::Ui::ShiftScreen screen(
            Sale::ShiftBook(world.app->backend, world.app->store, world.app->clock),
            world.session("admin"), {});
        screen.resize(480, 800);
        screen.show();
        TestSupport::waitUntil([&] { return screen.loadsFinished() >= 1; },
                               std::chrono::seconds(60));
        screen.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // This also catches a wait that ended at its 60-second limit.
        if (screen.state().sales.size() != 2000)
            state.SkipWithError("the list did not hold 2,000 sales");
    }
}
// The argument's name appears in the output, so the rows read `painted:0` for the read and
// `painted:1` for the screen. Each one calls the function anew and so seeds a world of its own.
BENCHMARK(BM_ShiftScreen2000Sales)
    ->ArgName("painted")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // An empty value is treated like a missing one, and this must precede the application object.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
