// Figures of the operator console's "Negocios" over 5,000 businesses:
// - time from building the console (its read answered in the process) to the list painted with
//   its rows;
// - the UI's block for one keystroke in the search: the filter over every business and the
//   repaint of the list.
#include "business/ui/operator/consolebusinessmodel.h"
#include "business/ui/operator/operatorconsole.h"
#include "core/clock/clock.h"
#include "core/store/localstore.h"
#include "core/ui/kit/theme/theme.h"
#include "inprocessbackend.h"
#include "support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

// Measures an operator console in a window that needs no display, against a backend that answers
// from memory. Each benchmark makes a World, which renders the JSON of the businesses once and
// hands the same bytes to every request, so preparing the data stays outside the timed part. The
// console built on it loads asynchronously; both benchmarks turn to loaded() to know when the rows
// are in the model, then time with their own clock. The count below ties the two ends together:
// the generator makes that many rows and the wait expects exactly that many.
constexpr int kBusinesses = 5000;

QByteArray allBusinesses()
{
    static const char *const kTypes[] = {"abarrotes", "spa", "barberia", "farmacia", "gimnasio"};
    Core::Json rows = Core::Json::array();
    for (int i = 0; i < kBusinesses; ++i) {
        const std::string n = std::to_string(i);
        Core::Json row{{"id", "t" + n},
                       {"nombre", "Negocio número " + n},
                       {"giro_negocio", kTypes[i % 5]},
                       {"titular", "dueno" + n + "@correo.mx"},
                       {"activo", i % 7 != 0},
                       {"creado_en", "2026-03-01T02:30:00+00:00"},
                       {"usuarios", 1 + i % 4},
                       {"clientes", i % 300},
                       {"ventas_30d", 1234.5 + i}};
        // Rows 0, 3, 6 and so on have no `ultima_venta` key at all, so the list also meets
        // businesses without a last sale: 1,667 of the 5,000.
        if (i % 3 != 0)
            row["ultima_venta"] = "2027-01-04T18:00:00+00:00";
        rows.push_back(std::move(row));
    }
    // The bytes are copied into the QByteArray before the temporary string goes away at the end of
    // the statement.
    return Core::toStd(Core::dumpJson(rows)).c_str();
}

// Member order matters: the store lies in `dir`, and the client is given the store and the clock
// by reference, so it is declared last and destroyed first. The answer callback holds `this`, so a
// World has to stay where it was built.
struct World
{
    QTemporaryDir dir;
    Core::LocalStore store{dir.filePath(u"almacen.json"_s)};
    Core::SystemClock clock;
    QByteArray answer = allBusinesses();
    std::unique_ptr<Backend::BackendClient> backend;
    World()
    {
        runTask(store.load());
        backend = Bench::inProcessClient(store, clock,
                                         [this](const Backend::HttpRequest &) { return answer; });
    }
    // The caller owns the console and must destroy it before the World whose backend it uses; the
    // benchmarks do so by declaring it after `world`.
    Business::Ui::OperatorConsole *console()
    {
        return new Business::Ui::OperatorConsole(Business::OperatorBackend(*backend), {});
    }
};

bool loaded(Business::Ui::OperatorConsole &console)
{
    return console.businessList()->model().loadedCount() == kBusinesses;
}

void ConsoleListPainted(benchmark::State &state)
{
    World world;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A new console per iteration makes each one load from nothing. It is destroyed after the
        // time is recorded, so its teardown is not in the figure.
        std::unique_ptr<Business::Ui::OperatorConsole> console(world.console());
        console->resize(1400, 900);
        console->show();
        TestSupport::waitUntil([&] { return loaded(*console); });
        // repaint() draws at once instead of queueing a paint event, which brings the painting
        // inside the measured time.
        console->repaint();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(ConsoleListPainted)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// One character typed or taken back in turn ("1", "12", "1", "", …), each followed by the
// repaint it causes, measured as the UI thread is blocked.
void ConsoleFilterKeystroke(benchmark::State &state)
{
    World world;
    std::unique_ptr<Business::Ui::OperatorConsole> console(world.console());
    console->resize(1400, 900);
    console->show();
    TestSupport::waitUntil([&] { return loaded(*console); });
    QLineEdit *search = console->businessList()->searchField();
    search->setFocus();
    QCoreApplication::processEvents();
    // Four keys bring the field back to empty, so the 200 iterations are 50 equal rounds and the
    // text never grows past "12".
    const std::vector<Qt::Key> keys = {Qt::Key_1, Qt::Key_2, Qt::Key_Backspace, Qt::Key_Backspace};
    std::size_t next = 0;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(search, keys[next]);
        // A list view draws its rows on its viewport, so that is the widget to repaint.
        console->businessList()->view()->viewport()->repaint();
        QCoreApplication::processEvents();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        next = (next + 1) % keys.size();
    }
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(ConsoleFilterKeystroke)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is built, so this has to come first; a
    // value already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sends standard paths to test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Core::Ui::installTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
