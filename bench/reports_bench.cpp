// Speed figures of the reports: the three report functions for 30 days over 100,000 stored sales
// (each call's time, and the p99 as a counter), the workbook of 9 sheets with 10,000 rows each
// (and its size), a report PDF of 10 pages, and the tab from a 30-day report's answers to its
// painted figures. The database part needs the private PostgreSQL of
// `./dev test` (PG* variables and the template database) and is skipped without it.
#include "business/reports/reportpdf.h"
#include "business/reports/reportworkbook.h"
#include "business/ui/reports/reportsscreen.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "fakeclock.h"
#include "inprocessbackend.h"
#include "sqltiming.h"
#include "support.h"
#include "testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Business::Reports;

namespace {

// Measures reports at four depths: the SQL functions over a seeded database, the workbook writer,
// the PDF renderer, and the screen fed with ready answers. The SQL benchmarks share one connection
// obtained from database(), which main closes after the last benchmark; without it they are
// skipped and the others still run. The workbook and PDF benchmarks prepare their input before the
// loop, so that only writing or rendering is timed. The screen benchmark goes through a real
// backend client whose transport calls reportAnswer(), which keeps database and network out of its
// figure.
const char *kTenant = "c0000000-0000-4000-8000-0000000000a1";
const char *kOwner = "c0000000-0000-4000-8000-00000000000a";

Bench::SeededDatabase g_database;

// Gives the connection to the seeded database, or null when there is no PostgreSQL, which callers
// must check. The seed script is passed as a function that builds it, and the owner's id goes
// along as the user of the connection.
PGconn *database()
{
    return g_database.connection(
        "reports_bench",
        [] {
            const std::string t = kTenant, o = kOwner;
            // The order follows the references: user, business, branch and customers come before
            // the sales. The temporary table `s` fixes each sale's random id once, so that the
            // sale, its lines and its payment agree on it. Sales are 345 seconds apart, and
            // 100,000 x 345 s is about 399 days. Every fifth sale has a customer, picked by its
            // place in name order. The two lines cost half the total each, with a unit cost of a
            // quarter, so half of each sale is profit. ANALYZE gives the planner statistics for
            // the new rows.
            return std::string(
                "INSERT INTO auth.users (id, email, encrypted_password) VALUES ('" + o +
                "', 'dueno@prueba.test', 'x');"
                "INSERT INTO tenants (id, nombre, giro_negocio, titular_id) VALUES ('" +
                t + "', 'Banco', 'abarrotes', '" + o +
                "');"
                "INSERT INTO tenant_usuarios (tenant_id, usuario_id, rol, titular) VALUES ('" +
                t + "', '" + o +
                "', 'admin', true);"
                "INSERT INTO sucursales (id, tenant_id, nombre) VALUES "
                "('c0000000-0000-4000-8000-0000000000b1', '" +
                t +
                "', 'Centro');"
                "INSERT INTO clientes (tenant_id, nombre, saldo_credito, limite_credito) SELECT '" +
                t +
                "', 'Cliente ' || i, i % 7 * 10, 500 FROM generate_series(1, 200) i;"
                // 100,000 sales over the last 400 days, two lines and one payment each
                "CREATE TEMP TABLE s AS SELECT gen_random_uuid() AS id, now() - (i * interval '345 "
                "seconds') AS t, "
                "(10 + i % 90)::numeric AS total, i FROM generate_series(1, 100000) i;"
                "INSERT INTO ventas (id, tenant_id, sucursal_id, usuario_id, cliente_id, origen, "
                "creado_en, subtotal, descuento, "
                "total, pagado) SELECT s.id, '" +
                t + "', 'c0000000-0000-4000-8000-0000000000b1', '" + o +
                "', CASE WHEN s.i % 5 = 0 THEN (SELECT id FROM clientes ORDER BY nombre LIMIT 1 "
                "OFFSET s.i "
                "% 200) END, "
                "'online', s.t, s.total, 0, s.total, s.total FROM s;"
                "INSERT INTO venta_detalle (venta_id, tenant_id, orden, descripcion, cantidad, "
                "precio_unitario, importe, "
                "costo_unitario) SELECT s.id, '" +
                t +
                "', k, 'Artículo ' || (s.i * k % 300), 1, s.total / 2, s.total / 2, "
                "s.total / 4 FROM s, generate_series(1, 2) k;"
                "INSERT INTO venta_pagos (venta_id, tenant_id, orden, metodo, monto) SELECT s.id, "
                "'" +
                t +
                "', 1, CASE WHEN s.i % 3 = 0 THEN 'tarjeta' ELSE 'efectivo' END, s.total FROM s;"
                "ANALYZE;");
        },
        kOwner);
}

// Runs one report function by name for the seeded business. The name is pasted into the SQL text,
// so it must be a plain function name, as in the registrations below. Getting the connection
// happens before timeStatement(), so that work is not timed.
void reportFunction(benchmark::State &state, const char *function)
{
    PGconn *conn = database();
    if (!conn) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    // Both ends of the period count, so today - 29 to today is 30 days: 1 February to 2 March
    // 2026, for instance. Today is taken in Mexico City time, since the server's own date may
    // already be tomorrow. With one sale every 345 seconds, the period holds about 7,500. Taking
    // the length of the result as text makes the server produce the whole report while sending
    // back just a number.
    const std::string sql = std::string("SELECT length(") + function + "('" + kTenant +
                            "', (now() AT TIME ZONE 'America/Mexico_City')::date - 29, "
                            "(now() AT TIME ZONE 'America/Mexico_City')::date)::text)";
    Bench::timeStatement(state, conn, sql);
}
BENCHMARK_CAPTURE(reportFunction, reporte_ventas, "reporte_ventas")
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportFunction, reporte_promociones, "reporte_promociones")
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportFunction, reporte_detalle, "reporte_detalle")
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

// Builds nine sheets, each a header row followed by `rows` rows of one text and two numbers. The
// texts differ from row to row and hold characters outside ASCII, so the writer has to encode them
// and meets few repeats within a sheet.
QList<XlsxSheet> nineSheets(int rows)
{
    QList<XlsxSheet> sheets;
    for (int s = 0; s < 9; ++s) {
        XlsxSheet sheet{
            QStringLiteral("Hoja %1").arg(s + 1),
            {{QStringLiteral("Día"), QStringLiteral("Tickets"), QStringLiteral("Total")}}};
        for (int r = 0; r < rows; ++r)
            sheet.rows.append(
                {QStringLiteral("Producto %1 «especial»").arg(r), double(r % 97), r * 1.25});
        sheets.append(sheet);
    }
    return sheets;
}

void workbookNineSheets(benchmark::State &state)
{
    // Nine times 10,001 rows, made once; the loop times the writing alone.
    const QList<XlsxSheet> sheets = nineSheets(10000);
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray bytes = XlsxWorkbookWriter::write(sheets);
        size = bytes.size();
        // Keeps the compiler from dropping a result that is otherwise used just for its size.
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(workbookNineSheets)->Unit(benchmark::kMillisecond);

// Renders a report made long by its list of best sellers. The empty arrays stand for sections with
// no rows, and the page count is reported so that a change in layout which alters the amount of
// work shows up beside the time.
void reportPdfTenPages(benchmark::State &state)
{
    ReportData report;
    report.sales = Json{{"total", 1000},
                        {"tickets", 10},
                        {"ganancia", 300},
                        {"por_dia", Json::array()},
                        {"por_metodo", Json{{"efectivo", 1000}}},
                        {"top", Json::array()},
                        {"promociones", Json::array()}};
    for (int i = 0; i < 305; ++i) // ten A4 pages
        report.sales["top"].push_back({{"descripcion", "Artículo " + std::to_string(i)},
                                       {"cantidad", i % 9},
                                       {"importe", i * 3.5}});
    // Turning the report into blocks is done once here; the loop times render() alone.
    const QList<ReportPdf::Block> blocks =
        ReportPdf::blocks(report, {QStringLiteral("Banco"), QStringLiteral("1 mar 2026"), false});
    QByteArray pdf;
    for (auto _ : state) {
        pdf = ReportPdf::render(blocks);
        benchmark::DoNotOptimize(pdf.constData());
    }
    // Counts page objects in the raw PDF. The page tree's own entry reads "/Type /Pages", which
    // would also match a bare "/Type /Page", so each pattern includes the character that may
    // follow: a line feed, a carriage return, a slash or a space.
    state.counters["pages"] = double(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") +
                                     pdf.count("/Type /Page/") + pdf.count("/Type /Page "));
}
BENCHMARK(reportPdfTenPages)->Unit(benchmark::kMillisecond);

// The answers of a full 30-day report: a day's row each, four payment methods, the 20 best sellers,
// 10 promotions, 24 hours, 5 cashiers, the 10 best customers, 20 customers owing and 50 products at
// their minimum.
QByteArray reportAnswer(const Backend::HttpRequest &request)
{
    // The end of the path decides the answer, whatever the base address before it.
    const QString path = request.url.path();
    // A path that matches none of the cases gets this empty array, a valid answer with no rows.
    Json answer = Json::array();
    if (path.endsWith(QStringLiteral("/reporte_ventas"))) {
        // The four payment methods add up to the total: 80,000 + 30,000 + 10,000 + 3,456.5 =
        // 123,456.5.
        answer = Json{{"total", 123456.5},
                      {"tickets", 1520},
                      {"ganancia", 40321.25},
                      {"descuento", 812.5},
                      {"egresos", 5300},
                      {"por_dia", Json::array()},
                      {"por_metodo", Json{{"efectivo", 80000},
                                          {"tarjeta", 30000},
                                          {"transferencia", 10000},
                                          {"credito", 3456.5}}},
                      {"top", Json::array()}};
        for (int d = 1; d <= 30; ++d)
            answer["por_dia"].push_back(
                {{"dia", "2026-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d)},
                 {"total", 3000 + d * 37.5},
                 {"tickets", 40 + d}});
        // Already in falling order, from 200 units and 4,000 down to 181 units and 2,280.5.
        for (int i = 0; i < 20; ++i)
            answer["top"].push_back({{"descripcion", "Artículo de abarrotes " + std::to_string(i)},
                                     {"cantidad", 200 - i},
                                     {"importe", 4000 - i * 90.5}});
    } else if (path.endsWith(QStringLiteral("/reporte_promociones"))) {
        for (int i = 0; i < 10; ++i)
            answer.push_back({{"nombre", "Promoción " + std::to_string(i)},
                              {"ventas", 30 + i},
                              {"descuento", 150.5 + i}});
    } else if (path.endsWith(QStringLiteral("/reporte_detalle"))) {
        answer = Json{{"por_hora", Json::array()},     {"por_cajero", Json::array()},
                      {"clientes_top", Json::array()}, {"credito", Json::array()},
                      {"credito_total", 8450},         {"inventario_valor", 250000}};
        for (int h = 0; h < 24; ++h)
            answer["por_hora"].push_back({{"hora", h}, {"total", 1000 + h * 12.5}});
        for (int i = 0; i < 5; ++i)
            answer["por_cajero"].push_back(
                {{"cajero", "Cajero " + std::to_string(i)}, {"tickets", 300}, {"total", 24000}});
        for (int i = 0; i < 10; ++i)
            answer["clientes_top"].push_back({{"nombre", "Cliente " + std::to_string(i)},
                                              {"compras", 12 - i},
                                              {"total", 5000 - i * 100}});
        // Each debt, 400 to 419, stays under the limit of 1,000.
        for (int i = 0; i < 20; ++i)
            answer["credito"].push_back({{"nombre", "Cliente con crédito " + std::to_string(i)},
                                         {"telefono", "5512345678"},
                                         {"saldo", 400 + i},
                                         {"limite", 1000}});
    } else if (path.endsWith(QStringLiteral("/inventario"))) {
        // Stock is 0, 1 or 2 against a minimum of 5, so each of the 50 products is short. The
        // product's own fields sit in a nested object beside the stock figure.
        for (int i = 0; i < 50; ++i)
            answer.push_back({{"existencia", i % 3},
                              {"productos",
                               {{"nombre", "Producto escaso " + std::to_string(i)},
                                {"existencia_minima", 5},
                                {"activo", true},
                                {"inventariable", true}}}});
    }
    return QByteArray::fromStdString(answer.dump());
}

// From choosing "30 días" to the tab painted with the answered report (the answers come from the
// process, so the time is the screen's: decoding, building the cards, chart and lists, painting).
void BM_LoadedReportToPaintedTab(benchmark::State &state)
{
    // Declared first so that the directory outlives the store whose file lies in it.
    QTemporaryDir dir;
    Core::LocalStore store(dir.filePath(QStringLiteral("store.db")));
    TestSupport::runTask(store.load());
    // The clock and `services.today` are both fixed on 2 March 2026, so the period asked for does
    // not depend on the day of the run.
    TestSupport::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    auto backend = Bench::inProcessClient(store, clock, reportAnswer);
    auto session = std::make_shared<Core::BusinessSession>(
        Json{{"tenant_id", kTenant}, {"rol", "admin"}, {"nombre", "Abarrotes Luna"}},
        QStringLiteral("c0000000-0000-4000-8000-0000000000b1"), std::nullopt);
    Business::Ui::ReportsScreenServices services;
    services.today = [] { return QDate(2026, 3, 2); };
    Business::Ui::ReportsScreen screen(Business::Reports::ReportsBackend(*backend), session,
                                       services);
    screen.resize(1400, 900);
    screen.show();
    // The first report is loaded before timing starts, which leaves the costs of a first show out
    // of the figures.
    TestSupport::waitUntil([&] { return screen.loaded(); }, std::chrono::seconds(30));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // 29 is the same offset as in reportFunction(): today and the 29 days before it make 30.
        screen.choosePreset(29);
        // The earlier report had left loaded() true, so this wait relies on choosePreset() having
        // reset it before returning.
        TestSupport::waitUntil([&] { return screen.loaded(); }, std::chrono::seconds(30));
        screen.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Reached with loaded() still false when the 30 seconds ran out; the run ends as an error.
        if (!screen.loaded()) {
            state.SkipWithError("the report did not arrive");
            return;
        }
    }
}
BENCHMARK(BM_LoadedReportToPaintedTab)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    // Keeps a platform chosen by the caller and otherwise picks one without a display. It must be
    // settled before QApplication is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Closed here, after the last benchmark has used the connection, and not left to the
    // destruction of globals.
    g_database.close();
    return 0;
}
