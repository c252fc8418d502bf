// The report's reads and the export counter through the program's own client, against the stand-in
// with a few days of the demo business's sales.
#include "business/reports/reportsbackend.h"

#include "business/reports/reporttexts.h"
#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/format/dates.h"
#include "reportsstandin.h"
#include "standinworld.h"

#include <gtest/gtest.h>

using namespace Business::Reports;
using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {

const ReportPeriod kPeriod{QDate(2026, 3, 1), QDate(2026, 3, 3), std::nullopt};

TEST(ReportsBackend, ALoadBringsThePeriodThePreviousPeriodThePromotionsTheStockAndTheDetail)
{
    REQUIRE_DATABASE();
    StandInServer server;
    ReportSamples::seedSales(server.db());
    FakeClock clock;
    StandInDevice device(server, clock);
    const Core::SharedBusinessSession session = device.signInAs(server, "gerente");
    ReportsBackend reports(*device.backend);
    const ReportData report = runTask(
        reports.load(QString::fromLatin1(kDemoTenant), QString::fromLatin1(kDemoBranch), kPeriod));

    const auto sql = [&](const char *text) {
        return QString::fromStdString(server.db().scalar(text));
    };
    EXPECT_EQ(QString::number(report.sales["total"].get<double>(), 'f', 2),
              sql("SELECT to_char(sum(total), 'FM99990.00') FROM public.ventas WHERE estado = "
                  "'completada' "
                  "AND (creado_en AT TIME ZONE 'America/Mexico_City')::date BETWEEN '2026-03-01' "
                  "AND '2026-03-03'"));
    EXPECT_EQ(report.sales["tickets"], 5);
    EXPECT_EQ(report.sales["por_dia"].size(), 3u);
    EXPECT_TRUE(report.sales["promociones"].is_array());
    // The previous period is the three days before: only 28 February has sales.
    EXPECT_EQ(QString::number(report.previous["total"].get<double>(), 'f', 2), u"200.00"_s);
    ASSERT_TRUE(report.detail);
    EXPECT_EQ((*report.detail)["por_hora"].size(), 2u);
    // The branch's low-stock rows as the inventory read and the low-stock test give them.
    const Json inventory = runTask(device.backend->run(
        device.backend->from(u"inventario"_s)
            .select(
                u"existencia, productos!inner(nombre, existencia_minima, activo, inventariable)"_s)
            .eq(u"sucursal_id"_s, QString::fromLatin1(kDemoBranch))
            .eq(u"productos.activo"_s, true)));
    EXPECT_EQ(report.lowStock, lowStockRows(inventory));
}

TEST(ReportsBackend, ABackendWithoutTheDetailLoadsWithoutItAndOtherFailuresFailTheLoad)
{
    REQUIRE_DATABASE();
    StandInServer server;
    ReportSamples::seedSales(server.db());
    server.db().exec("DROP FUNCTION public.reporte_detalle(uuid, date, date)");
    FakeClock clock;
    StandInDevice device(server, clock);
    device.signInAs(server, "admin");
    ReportsBackend reports(*device.backend);
    const ReportData report = runTask(
        reports.load(QString::fromLatin1(kDemoTenant), QString::fromLatin1(kDemoBranch), kPeriod));
    EXPECT_FALSE(report.detail);
    EXPECT_EQ(report.sales["tickets"], 5);

    // A cashier is refused the sales report: the whole load fails with the backend's sentence.
    StandInDevice cashier(server, clock);
    cashier.signInAs(server, "cajero");
    ReportsBackend refused(*cashier.backend);
    try {
        runTask(refused.load(QString::fromLatin1(kDemoTenant), QString::fromLatin1(kDemoBranch),
                             kPeriod));
        ADD_FAILURE() << "the load passed";
    } catch (const Core::BackendError &error) {
        EXPECT_EQ(error.code(), u"42501"_s);
        EXPECT_FALSE(Core::translateBackendError(error).isEmpty());
    }
}

TEST(ReportsBackend, TheDailyMaximumOfExportsFailsWithItsSentenceAndAMissingCounterLetsExportsPass)
{
    REQUIRE_DATABASE();
    StandInServer server;
    FakeClock clock;
    StandInDevice device(server, clock);
    device.signInAs(server, "admin");
    ReportsBackend reports(*device.backend);
    const QString tenant = QString::fromLatin1(kDemoTenant);
    runTask(reports.registerExport(tenant, u"reporte_excel"_s, 12));
    EXPECT_EQ(server.db().scalar(
                  "SELECT string_agg(tipo || ':' || filas, ',') FROM privado.exportaciones"),
              "reporte_excel:12");
    server.db().exec(
        std::string("INSERT INTO privado.exportaciones (tenant_id, tipo, filas) SELECT '") +
        kDemoTenant + "', 'reporte_pdf', 1 FROM generate_series(1, 19)");
    for (const char *kind : {"reporte_excel", "reporte_pdf"}) {
        try {
            runTask(reports.registerExport(tenant, QString::fromLatin1(kind), 3));
            ADD_FAILURE() << kind << " passed";
        } catch (const Core::BackendError &error) {
            ADD_FAILURE() << "a backend error reached the caller: " << error.code().toStdString();
        } catch (const Core::Failure &failure) {
            EXPECT_EQ(failure.text(),
                      u"Llegaste al máximo de exportaciones de hoy. Se reinicia mañana."_s);
            EXPECT_EQ(Core::translateBackendError(failure), failure.text());
        }
    }
    StandInServer withoutCounter;
    withoutCounter.db().exec("DROP FUNCTION public.registrar_exportacion(uuid, text, integer)");
    StandInDevice other(withoutCounter, clock);
    other.signInAs(withoutCounter, "admin");
    ReportsBackend uncounted(*other.backend);
    EXPECT_NO_THROW(runTask(uncounted.registerExport(tenant, u"reporte_pdf"_s, 3)));
}

} // namespace
