// Figures of the appointment book against the local stand-in: a day of 20 resources with 30
// appointments each, from the tab shown (or the day changed) to the painted columns, and the free
// slots of a service over those resources. Both need the private PostgreSQL of `./dev test` and
// are left out without it.
#include "customers/agenda/agendabackend.h"
#include "customers/ui/agenda/agendascreen.h"
#include "sale/cart/cart.h"

#include "shiftfixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The id is fixed so that the rows inserted by fillBook and the later freeSlots call name the same
// service.
constexpr char kService[] = "d0000000-0000-4000-8000-000000000911";

// 20 chairs open 06:00-22:00 every day, each with 30 back-to-back half-hour appointments on `day`
// (local midnight of the device) and a 30-minute service.
void fillBook(TestSupport::TestDatabase &db, QDate day)
{
    const std::string t = ShiftTests::kTenant, b = ShiftTests::kBranch;
    // Local midnight is turned into UTC before the six hours are added: at UTC-6 midnight is
    // 06:00Z, so the first appointment starts at 12:00Z, which is 06:00 on the device.
    const std::string start =
        Core::toStd(day.startOfDay().toUTC().addSecs(6 * 3600).toString(Qt::ISODate));
    // The statements run in this order because the opening hours and appointments are selected
    // from the chairs just inserted. Appointment g covers minutes 30g to 30g + 30, so the last one
    // (g = 29) runs from 20:30 to 21:00 and leaves each chair's final hour free. The waits for
    // exactly 600 rows (20 x 30) rely on the branch having no other chairs or appointments that
    // day.
    db.exec(
        "INSERT INTO servicios (id, tenant_id, nombre, duracion_minutos, precio) VALUES ('" +
        std::string(kService) + "', '" + t +
        "', 'Corte', 30, 120);"
        "INSERT INTO recursos (tenant_id, sucursal_id, nombre) SELECT '" +
        t + "', '" + b +
        "', 'Silla ' || lpad(g::text, 2, '0') FROM generate_series(1, 20) g;"
        "INSERT INTO disponibilidad_recurso (tenant_id, recurso_id, dia_semana, hora_inicio, "
        "hora_fin) "
        "SELECT r.tenant_id, r.id, d, '06:00', '22:00' FROM recursos r, generate_series(0, 6) d "
        "WHERE r.sucursal_id = '" +
        b +
        "';"
        "INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, "
        "fecha_fin) "
        "SELECT r.tenant_id, r.sucursal_id, r.id, '" +
        kService + "', '" + start + "'::timestamptz + make_interval(mins => 30 * g), '" + start +
        "'::timestamptz + make_interval(mins => 30 * g + 30) FROM recursos r, generate_series(0, "
        "29) g "
        "WHERE r.sucursal_id = '" +
        b + "';");
}

// SkipWithError only marks the benchmark as failed and does not leave the function, so a caller
// must return at once on false, before it builds anything that needs the database.
bool withDatabase(benchmark::State &state)
{
    if (TestSupport::databaseAvailable())
        return true;
    state.SkipWithError("no PostgreSQL (PGHOST is empty)");
    return false;
}

// Sorts its own copy of the samples and picks by index. With 20 samples the median is index 10
// (the 11th smallest) and p99 is index 19, the slowest; with 200 samples p99 is index 198, the
// second slowest.
void report(benchmark::State &state, std::vector<double> ms, const std::string &prefix = {})
{
    // Without samples no counter is set; the size() - 1 below would wrap around on an empty
    // vector.
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters[prefix + "median_ms"] = ms[ms.size() / 2];
    state.counters[prefix + "p99_ms"] =
        ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
}

// Takes 20 counted samples of each figure inside a single benchmark iteration, so the results to
// read are the counters: the library's own time spans all 21 runs, warm-up and untimed waits
// included.
void BM_AgendaDay20Resources30Appointments(benchmark::State &state)
{
    if (!withDatabase(state))
        return;
    ShiftTests::StandInShift world;
    const QDate today = world.clock.now().toLocalTime().date();
    fillBook(world.db, today);
    Sale::Cart cart(world.clock);
    std::vector<double> times;
    std::vector<double> dayChanges;
    for (auto _ : state) {
        // Run 0 warms the stand-in up (its first answers load its schema and plans) and is not
        // counted.
        for (int run = 0; run <= 20; ++run) {
            // Started before the screen is built, so construction, loading and the first paint are
            // all in the figure.
            QElapsedTimer timer;
            timer.start();
            Customers::Ui::AgendaScreen screen(Customers::AgendaBackend(*world.backend),
                                               Customers::CustomerBackend(*world.backend),
                                               world.session("admin"), cart, {}, world.clock);
            screen.resize(1400, 900);
            screen.show();
            TestSupport::waitUntil([&] { return screen.dayData().appointments.size() == 600; },
                                   std::chrono::seconds(30));
            // repaint() paints before it returns, whereas update() would only queue the paint and
            // let it fall outside the measured time.
            screen.repaint();
            if (run > 0)
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The day changed and back: the same load and paint again.
            screen.showAgendaDay(today.addDays(1));
            // The next day has no appointments, and waiting until it is shown empty keeps the
            // following wait for 600 from being met by the rows already loaded.
            TestSupport::waitUntil([&] { return screen.dayData().appointments.empty(); },
                                   std::chrono::seconds(30));
            // Only the way back to the full day is timed.
            timer.restart();
            screen.showAgendaDay(today);
            TestSupport::waitUntil([&] { return screen.dayData().appointments.size() == 600; },
                                   std::chrono::seconds(30));
            screen.repaint();
            if (run > 0)
                dayChanges.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (screen.dayData().appointments.size() != 600)
                state.SkipWithError("the day did not arrive");
        }
    }
    report(state, times, "shown_");
    report(state, dayChanges, "day_");
}
BENCHMARK(BM_AgendaDay20Resources30Appointments)->Unit(benchmark::kMillisecond)->Iterations(1);

// Another register books on the shown day: from the stored row to this book's repainted columns.
void BM_AgendaOtherRegistersChange(benchmark::State &state)
{
    if (!withDatabase(state))
        return;
    ShiftTests::StandInShift world;
    const QDate today = world.clock.now().toLocalTime().date();
    fillBook(world.db, today);
    Sale::Cart cart(world.clock);
    Customers::Ui::AgendaScreen screen(Customers::AgendaBackend(*world.backend),
                                       Customers::CustomerBackend(*world.backend),
                                       world.session("admin"), cart, {}, world.clock);
    screen.resize(1400, 900);
    screen.show();
    TestSupport::waitUntil([&] { return screen.dayData().appointments.size() == 600; },
                           std::chrono::seconds(30));
    // Wait for the channel to join (its first answer reloads the day once more).
    TestSupport::spin(std::chrono::milliseconds(500));
    const std::string chair = world.db.scalar("SELECT id FROM recursos ORDER BY nombre LIMIT 1");
    std::vector<double> times;
    for (auto _ : state) {
        for (int run = 0; run < 20; ++run) {
            // The rows pile up from run to run, so the target moves with them: 601 in the first
            // run, 620 in the last.
            const size_t before = screen.dayData().appointments.size();
            // Run 0 books 21:00 to 21:01 and run 19 books 21:19 to 21:20, after the filled
            // appointments end and clear of each other.
            const QDateTime at = today.startOfDay().toUTC().addSecs(21 * 3600 + run * 60);
            QElapsedTimer timer;
            timer.start();
            world.db.exec("INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, "
                          "fecha_inicio, fecha_fin, "
                          "estado) VALUES ('" +
                          std::string(ShiftTests::kTenant) + "', '" + ShiftTests::kBranch + "', '" +
                          chair + "', '" + kService + "', '" +
                          Core::toStd(at.toString(Qt::ISODate)) + "', '" +
                          Core::toStd(at.addSecs(60).toString(Qt::ISODate)) + "', 'cancelada')");
            // Nothing here asks the screen to reload; the row has to reach it through its own
            // channel. The inserted rows are cancelled ones, and the wait counts on the day's data
            // including them.
            TestSupport::waitUntil(
                [&] { return screen.dayData().appointments.size() == before + 1; },
                std::chrono::seconds(10));
            screen.repaint();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    report(state, times);
}
BENCHMARK(BM_AgendaOtherRegistersChange)->Unit(benchmark::kMillisecond)->Iterations(1);

// Times the query alone, without a screen, by running each call to its end. The chairs are booked
// from 06:00 to 21:00, so only their last hour can offer slots.
void BM_FreeSlots20Resources30Appointments(benchmark::State &state)
{
    if (!withDatabase(state))
        return;
    ShiftTests::StandInShift world;
    const QDate day = world.clock.now().toLocalTime().date().addDays(7);
    fillBook(world.db, day);
    Customers::AgendaBackend agenda(*world.backend);
    std::vector<double> times;
    qsizetype offered = 0;
    for (auto _ : state) {
        for (int run = 0; run < 200; ++run) {
            QElapsedTimer timer;
            timer.start();
            const Core::Json answer =
                TestSupport::runTask(agenda.freeSlots(QString::fromLatin1(kService), day));
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            offered = qsizetype(answer.size());
        }
    }
    // The number of slots in the last answer, shown beside the times so that a fast but empty
    // answer is noticed.
    state.counters["slots"] = double(offered);
    report(state, times);
}
BENCHMARK(BM_FreeSlots20Resources30Appointments)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The zone and the platform plugin are set before QApplication is built, since its constructor
// loads the plugin and the benchmarks derive local dates from the zone. A platform already chosen
// in the environment is kept.
int main(int argc, char **argv)
{
    // The device in the business's zone, so the appointments fall inside the chairs' hours.
    qputenv("TZ", "America/Mexico_City");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes the Qt options it knows out of argc and argv, leaving the rest for the
    // benchmark library.
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
