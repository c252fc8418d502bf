// The reports tab with a loaded month, by hour and by day, at two window sizes in light and dark,
// and the first page of the report PDF, as PNGs for people to look at. Needs the stand-in's
// PostgreSQL.
#include "business/reports/reportpdf.h"
#include "business/ui/reports/reportsscreen.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/theme.h"
#include "shots.h"
#include "standinuitest.h"

#include <QAbstractButton>
#include <QFile>
#include <QProcess>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Business::Ui;
using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {

class ReportsShots : public StandInUiTest
{
};

TEST_F(ReportsShots, WhenAskedSavesTheReportsTab)
{
    // Checked before anything is seeded, so an ordinary run without a folder for the pictures
    // costs nothing more than the fixture's set-up.
    if (shotsFolder().isEmpty()) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    // A month of the demo business: a few sales a day at several hours, cash and card.
    db->exec(
        std::string(R"SQL(
DO $$
DECLARE v uuid; d integer; k integer; t timestamptz; tot numeric;
BEGIN
  FOR d IN 0..40 LOOP
    FOR k IN 0..(d % 5) LOOP
      v := gen_random_uuid();
      t := ('2026-01-21'::date + d + time '08:15' + k * interval '2 hours 40 minutes') AT TIME ZONE 'America/Mexico_City';
      tot := 35 + (d * 7 + k * 13) % 180;
      INSERT INTO public.ventas (id, tenant_id, sucursal_id, usuario_id, origen, creado_en, subtotal, descuento, total, pagado)
      VALUES (v, ')SQL") +
        kDemoTenant + "', '" + kDemoBranch +
        R"SQL(', (SELECT titular_id FROM public.tenants WHERE id = ')SQL" + kDemoTenant +
        R"SQL('), 'online', t, tot, 0, tot, tot);
      INSERT INTO public.venta_detalle (venta_id, tenant_id, orden, descripcion, cantidad, precio_unitario, importe, costo_unitario)
      VALUES (v, ')SQL" +
        kDemoTenant +
        R"SQL(', 1, (ARRAY['Refresco 600 ml', 'Pan dulce', 'Leche 1 L', 'Huevo 12 pzas', 'Café de olla'])[1 + (d + k) % 5],
              1 + k, tot / (1 + k), tot, tot * 0.6 / (1 + k));
      INSERT INTO public.venta_pagos (venta_id, tenant_id, orden, metodo, monto)
      VALUES (v, ')SQL" +
        kDemoTenant + R"SQL(', 1, CASE WHEN k % 3 = 0 THEN 'tarjeta' ELSE 'efectivo' END, tot);
    END LOOP;
  END LOOP;
END $$;)SQL");
    signInAs("admin");
    // The last seeded day: the loop's d = 40 added to 21 January gives 2 March. That day has 40 %
    // 5 = 0 as its top k, so one sale at 08:15 of 35 + 280 % 180 = 135.
    const QDate today(2026, 3, 2);
    for (const bool dark : {false, true}) {
        Core::Ui::setColorSchemeOverride(dark);
        for (const QSize size : {QSize(1400, 900), QSize(720, 600)}) {
            frame->resize(size);
            // Built anew on each pass because the screen takes it by std::move. The path and print
            // services answer as if the user had cancelled, so no real dialog can stop the run.
            ReportsScreenServices services;
            services.today = [today] { return today; };
            services.choosePath = [](QWidget *, QString, QString,
                                     QString) -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            };
            services.print = [](QWidget *, Core::Ui::PrintJob) -> QCoro::Task<bool> {
                co_return false;
            };
            auto *screen = new ReportsScreen(Business::Reports::ReportsBackend(*backend), session,
                                             std::move(services));
            navigator()->setHome(screen);
            ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
            const QString suffix = u"-%1x%2-%3"_s.arg(size.width())
                                       .arg(size.height())
                                       .arg(dark ? u"dark"_s : u"light"_s);
            saveShot(*frame, u"reports-today"_s + suffix);
            // The number in the name counts days back from today: 29 gives 1 February to 2 March,
            // 30 days.
            screen->findChild<QToolButton *>(u"reportPreset29"_s)->click();
            ASSERT_TRUE(waitUntil([&] { return screen->loaded(); }));
            spin(std::chrono::milliseconds(50));
            saveShot(*frame, u"reports-month-by-day"_s + suffix);
            // Only the chart's grouping changes here, with no new load, so a short spin is enough
            // before the picture.
            screen->setByHourChoice(true);
            spin(std::chrono::milliseconds(50));
            saveShot(*frame, u"reports-month-by-hour"_s + suffix);
            if (size.width() == 1400) {
                // The dialog's buttons are looked up under the frame, not the screen. The January
                // button stands for the dialog: once found it is open, once gone it is closed.
                screen->pickReportMonth();
                ASSERT_TRUE(waitUntil(
                    [&] { return frame->findChild<QWidget *>(u"reportMonth1"_s) != nullptr; }));
                spin(std::chrono::milliseconds(50));
                saveShot(*frame, u"reports-month-dialog"_s + suffix);
                // Cancelling keeps the 30-day period, which the PDF below is made from.
                frame->findChild<QAbstractButton *>(u"reportMonthCancel"_s)->click();
                ASSERT_TRUE(waitUntil(
                    [&] { return frame->findChild<QWidget *>(u"reportMonth1"_s) == nullptr; }));
            }
            // True for one of the four passes, so the PDF is made once.
            if (!dark && size.width() == 1400) {
                const QString pdf = shotsFolder() + u"/reports.pdf"_s;
                QFile file(pdf);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(Business::Reports::ReportPdf::render(
                    Business::Reports::ReportPdf::blocks(screen->report(), screen->heading())));
                // Closed first so that the buffered bytes are on disk when the other program reads
                // them.
                file.close();
                // execute() waits for the program to end, so the PDF can be removed straight
                // after. The options ask for PNG at 80 dpi, from page 1 to page 1.
                QProcess::execute(u"pdftoppm"_s,
                                  {u"-png"_s, u"-r"_s, u"80"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s,
                                   pdf, shotsFolder() + u"/reports-pdf-page"_s});
                QFile::remove(pdf);
            }
        }
    }
    Core::Ui::setColorSchemeOverride(std::nullopt);
}

} // namespace
