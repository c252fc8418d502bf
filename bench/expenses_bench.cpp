// Figures of the register tab's "Gastos del negocio" with 200 rows in each of its three lists, each
// row with its picture on the device:
// - time from building the tabs to the first tab ("Compra de insumos") painted with its rows;
// - time to switch to another tab (already loaded) and paint it.
#include "business/ui/expenses/businessexpensestabs.h"
#include "business/ui/expenses/dailyexpensesscreen.h"
#include "business/ui/expenses/monthlyexpensesscreen.h"
#include "business/ui/expenses/supplypurchasesscreen.h"
#include "business/wire.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"
#include "core/ui/kit/theme/theme.h"
#include "inprocessbackend.h"
#include "support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

// Shared by the served rows, the pictures and the wait conditions, which compare for equality: a
// list that shows any other number of rows never meets them.
constexpr int kRows = 200;

// Answers a read of one table with kRows rows in the shape of that table. A name other than the
// two tested for gets the "concepto" shape with a creation time.
QByteArray rowsFor(const QByteArray &table)
{
    Core::Json rows = Core::Json::array();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kRows; ++i) {
        const std::string id = "r" + std::to_string(i);
        Core::Json row{{"id", id}, {"monto", 100 + i}};
        if (table == "gastos_mensuales") {
            row["grupo"] = "g" + std::to_string(i);
            row["concepto"] = "Gasto fijo " + std::to_string(i);
            row["desde"] = "2025-03-01";
        } else {
            row[table == "gastos_dia" ? "nombre" : "concepto"] = "Compra " + std::to_string(i);
            // One minute apart and going back: row 0 is from now, row 199 from 3 h 19 min earlier.
            row["creado_en"] = Core::toStd(now.addSecs(-i * 60).toString(Qt::ISODate));
        }
        rows.push_back(std::move(row));
    }
    return Core::toStd(Core::dumpJson(rows)).c_str();
}

// 200 pictures for each list's photo map.
void keepPhotos(Core::LocalStore &store)
{
    QDir().mkpath(Core::pictureFolder());
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The second value is the prefix of the ids that rowsFor gives out: monthly pictures are filed
    // under the "grupo" value (g7), the other two under the row id (r7). If the prefixes drift
    // apart, rows and pictures no longer match.
    for (const auto &[key, column] : {std::pair{Business::Wire::monthlyPhotosKey, "g"},
                                      std::pair{Business::Wire::dailyPhotosKey, "r"},
                                      std::pair{Business::Wire::supplyPhotosKey, "r"}}) {
        Core::Json map = Core::Json::object();
        for (int i = 0; i < kRows; ++i) {
            const QString path = Core::pictureFolder() + u'/' + QString::fromLatin1(key) + u'_' +
                                 QString::number(i) + u".jpg"_s;
            // The folder outlives each Tabs, so the second benchmark finds the files of the first
            // and just writes the maps again.
            if (!QFile::exists(path))
                image.save(path, "JPG");
            map[std::string(column) + std::to_string(i)] = Core::toStd(path);
        }
        runTask(store.setText(QString::fromLatin1(key), Core::dumpJson(map)));
    }
}

// What both benchmarks run against: a store on disk, a session made in memory without signing in,
// and a client answered in process. The order of the members matters: dir must exist before the
// store takes its path, and the backend is destroyed before the clock and store it was given.
struct Tabs
{
    QTemporaryDir dir;
    Core::LocalStore store{dir.filePath(u"almacen.json"_s)};
    Core::SystemClock clock;
    std::unique_ptr<Backend::BackendClient> backend;
    Core::SharedBusinessSession session = std::make_shared<Core::BusinessSession>(
        Core::Json{{"tenant_id", "t1"}, {"giro_negocio", "abarrotes"}, {"rol", "admin"}}, u"s"_s,
        std::nullopt);
    // The store is loaded before the photo maps are written to it.
    Tabs()
    {
        runTask(store.load());
        keepPhotos(store);
        backend = Bench::inProcessClient(store, clock, [](const Backend::HttpRequest &request) {
            const QByteArray path = request.url.path().toUtf8();
            // Keeps what follows the last slash, so a path ending in "/gastos_dia" gives
            // "gastos_dia". The query is not looked at: filters don't change the answer.
            return rowsFor(path.mid(path.lastIndexOf('/') + 1));
        });
    }
};

// Builds new tabs in each round over the same world, so the store and the picture files are ready
// from the start. The tabs are destroyed after the time is set, which leaves their teardown out of
// the figure.
void ExpenseTabsFirstTabPainted(benchmark::State &state)
{
    Tabs world;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Business::Ui::BusinessExpensesTabs tabs(
            Business::ExpenseBackend(*world.backend, *world.session), world.clock);
        tabs.resize(1400, 900);
        tabs.show();
        TestSupport::waitUntil([&] { return tabs.supplies()->list().rowCount() == kRows; });
        // repaint draws at once instead of waiting for a paint event; processEvents then handles
        // what is still queued, and both count.
        tabs.repaint();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(ExpenseTabsFirstTabPainted)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void ExpenseTabsSwitch(benchmark::State &state)
{
    Tabs world;
    Business::Ui::BusinessExpensesTabs tabs(
        Business::ExpenseBackend(*world.backend, *world.session), world.clock);
    tabs.resize(1400, 900);
    tabs.show();
    // Opens each tab once so that the timed loop meets loaded lists, and ends on 0 so that the
    // first timed switch, to 1, is a real change. For i = 0 both extra conditions hold at once and
    // only the supplies list is waited for.
    for (int i : {1, 2, 0}) {
        tabs.tabs()->setCurrentIndex(i);
        TestSupport::waitUntil([&] {
            return tabs.supplies()->list().rowCount() == kRows &&
                   (i != 1 || tabs.monthly()->list().rowCount() == kRows) &&
                   (i != 2 || tabs.daily()->list().rowCount() == kRows);
        });
    }
    TestSupport::spin(std::chrono::milliseconds(300)); // the thumbnails settle
    int next = 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        tabs.tabs()->setCurrentIndex(next);
        tabs.repaint();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Goes 1, 2, 0, 1 and so on, never to the tab already shown, where setCurrentIndex would
        // do nothing. The 30 rounds time each tab ten times.
        next = (next + 1) % 3;
    }
}
BENCHMARK(ExpenseTabsSwitch)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform when constructed. A value set by the
    // caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Core::Ui::installTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Clears the pictures that keepPhotos saved; otherwise its exists test would take them up
    // again in the next run.
    QDir(Core::pictureFolder()).removeRecursively();
    return 0;
}
