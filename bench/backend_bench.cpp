// Figures of the backend client: building one query, the catalog delta sync of a kept copy and a
// full catalog load from the stand-in over loopback, each at 10,000, 100,000 and 300,000 products.
#include "core/backend/backend.h"
#include "core/cache/catalogcache.h"
#include "core/clock/clock.h"
#include "core/store/localstore.h"

#include "fakeclock.h"
#include "inprocessbackend.h"
#include "support.h"
#include "testdatabase.h"

#include "gateway/gateway.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <tuple>

using namespace Qt::StringLiterals;
using Core::Json;

namespace {

void BM_BuildAndEncodeQuery(benchmark::State &state)
{
    const QUrl base(u"https://abcd.example.co/rest/v1"_s);
    for (auto _ : state) {
        Backend::Query q(u"productos"_s);
        q.select(u"id, nombre, codigo_barras, precio, inventario(existencia, sucursal_id)"_s)
            .eq(u"tenant_id"_s, u"d0000000-0000-4000-8000-0000000000a1"_s)
            .eq(u"inventario.sucursal_id"_s, u"d0000000-0000-4000-8000-0000000000b1"_s)
            .gt(u"actualizado_en"_s, u"2026-03-01T10:00:00.123+00:00"_s)
            .in(u"categoria"_s, QStringList{u"Bebidas"_s, u"Lácteos"_s, u"Abarrotes, varios"_s})
            .anyOf({Backend::Condition::ilike(u"nombre"_s, u"*leche*"_s),
                    Backend::Condition::ilike(u"codigo_barras"_s, u"*750*"_s)})
            .order(u"nombre"_s)
            .order(u"id"_s)
            .range(0, 499);
        benchmark::DoNotOptimize(q.toRequest(base));
    }
}
BENCHMARK(BM_BuildAndEncodeQuery);

// The delta's changed-rows query gets `changed`, every other query an empty list.
Bench::InProcessTransport::Answer changedRowsAnswer(QByteArray changed)
{
    return [changed = std::move(changed)](const Backend::HttpRequest &request) {
        const QByteArray query = request.url.query(QUrl::FullyEncoded).toUtf8();
        const bool changedRows = request.url.path().endsWith(u"/productos"_s) &&
                                 query.contains("actualizado_en=gt.") &&
                                 query.contains("offset=0&");
        return changedRows ? changed : QByteArray("[]");
    };
}

Json product(int i, const std::string &changed)
{
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    return {{"id", id},
            {"nombre", "Producto " + std::to_string(i)},
            {"codigo_barras", std::to_string(7500000000000LL + i)},
            {"sku", nullptr},
            {"categoria", "Abarrotes"},
            {"unidad", "pieza"},
            {"precio", 10.5 + i % 100},
            {"inventariable", true},
            {"atributos", Json::object()},
            {"activo", true},
            {"actualizado_en", changed},
            {"inventario",
             Json::array(
                 {{{"existencia", i % 50}, {"sucursal_id", "s1"}, {"actualizado_en", changed}}})}};
}

// The catalog figures: Time is the wall time of the awaited call (its latency); CPU is the CPU time
// of the benchmark's own thread, the UI thread, alone: the work moved to worker threads is not in
// it.
const Core::CatalogSource kProducts{
    u"productos:t1:s1"_s,
    u"id, nombre, codigo_barras, sku, categoria, unidad, precio, inventariable, atributos"_s,
    u"productos"_s, u"t1"_s, u"s1"_s};

// A store file holding a kept copy of `count` products and a recent sync record.
struct KeptCatalog
{
    explicit KeptCatalog(int count) : count(count)
    {
        Json kept = Json::array();
        for (int i = 0; i < count; ++i)
            kept.push_back(product(i, "2026-02-01T00:00:00+00:00"));
        std::tie(keptText, record) =
            Bench::keepCatalog(path(), u"productos:t1:s1"_s, kept, clock.now());
    }
    QString path() const { return dir.filePath(u"store.json"_s); }

    int count;
    QTemporaryDir dir;
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    QString keptText;
    QString record;
};

QByteArray changedRows(int count, int changedCount)
{
    Json changed = Json::array();
    for (int i = 0; i < changedCount; ++i)
        changed.push_back(product(i * 997 % count, "2026-03-01T12:00:00+00:00"));
    return QByteArray::fromStdString(changed.dump());
}

std::unique_ptr<Backend::BackendClient> inProcessClient(Core::LocalStore &store, Core::Clock &clock,
                                                        int count, int changedCount)
{
    return Bench::inProcessClient(store, clock,
                                  changedRowsAnswer(changedRows(count, changedCount)));
}

// A delta over the kept copy while the program runs: the copy was decoded by an earlier call (done
// once before the timed calls). Each timed call includes dropping the previous call's rows.
void deltaSync(benchmark::State &state, int changedCount)
{
    KeptCatalog catalog(int(state.range(0)));
    Core::LocalStore store(catalog.path());
    TestSupport::runTask(store.load());
    auto backend = inProcessClient(store, catalog.clock, catalog.count, changedCount);
    Json result =
        TestSupport::runTask(Core::syncCatalogCache(*backend, store, catalog.clock, kProducts),
                             std::chrono::seconds(60));
    TestSupport::runTask(store.flush());
    const int writesBefore = store.writesDone();
    qint64 dropNs = 0;
    for (auto _ : state) {
        Json next =
            TestSupport::runTask(Core::syncCatalogCache(*backend, store, catalog.clock, kProducts),
                                 std::chrono::seconds(60));
        // Dropping the previous call's rows is the caller's cost, not the call's: timed apart
        // (drop_ms).
        state.PauseTiming();
        QElapsedTimer drop;
        drop.start();
        result = std::move(next);
        dropNs += drop.nsecsElapsed();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(result.size());
    state.counters["drop_ms"] = double(dropNs) / 1e6 / double(state.iterations());
    TestSupport::runTask(store.flush());
    state.counters["store_writes"] =
        double(store.writesDone() - writesBefore) / double(state.iterations());
    state.counters["store_unchanged"] =
        store.getText(u"cache:productos:t1:s1"_s) == catalog.keptText &&
                store.getText(u"sync:productos:t1:s1"_s) == catalog.record
            ? 1
            : 0;
}

// The first delta after the program starts: the store was just opened, nothing of the copy is
// decoded yet.
void firstDeltaSync(benchmark::State &state, int changedCount)
{
    KeptCatalog catalog(int(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<Core::LocalStore>(catalog.path());
        TestSupport::runTask(store->load());
        auto backend = inProcessClient(*store, catalog.clock, catalog.count, changedCount);
        state.ResumeTiming();
        Json result =
            TestSupport::runTask(Core::syncCatalogCache(*backend, *store, catalog.clock, kProducts),
                                 std::chrono::seconds(60));
        state.PauseTiming();
        rows = result.size();
        result = Json();
        TestSupport::runTask(store->flush());
        backend.reset();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void BM_DeltaSyncNothingChanged(benchmark::State &state)
{
    deltaSync(state, 0);
}
void BM_DeltaSync100Changed(benchmark::State &state)
{
    deltaSync(state, 100);
}
void BM_FirstDeltaSyncNothingChanged(benchmark::State &state)
{
    firstDeltaSync(state, 0);
}
void BM_FirstDeltaSync100Changed(benchmark::State &state)
{
    firstDeltaSync(state, 100);
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A full load of `count` products (each with its stock row in the branch) from the in-process
// stand-in over loopback, signed in as the demo user, with no kept copy. The in-process stand-in
// serves HTTP on this thread too, so CPU here includes its share. peak_rss_increase_mb is the rise
// of the process's peak resident size over the timed loads (client and in-process stand-in
// together); it runs first, so the other figures' memory does not hide it.
void BM_FullLoadFromStandIn(benchmark::State &state)
{
    if (!TestSupport::databaseAvailable()) {
        state.SkipWithError(
            "no PostgreSQL: PGHOST is unset (source standin/scripts/pg.sh; pg_start_temp; "
            "standin_build_template standin/sql)");
        return;
    }
    const std::string tenant = "d0000000-0000-4000-8000-0000000000a1";
    const std::string branch = "d0000000-0000-4000-8000-0000000000b1";
    TestSupport::TestDatabase db;
    db.exec("INSERT INTO public.productos (tenant_id, nombre, codigo_barras, categoria, unidad, "
            "precio, atributos) "
            "SELECT '" +
            tenant +
            "', 'Producto ' || g, (7500000000000 + g)::text, 'Abarrotes', 'pieza', "
            "10.5 + g % 100, '{}' FROM generate_series(1, " +
            std::to_string(state.range(0)) + ") g");
    db.exec("INSERT INTO public.inventario (producto_id, sucursal_id, tenant_id, existencia) "
            "SELECT id, '" +
            branch + "', tenant_id, 5 FROM public.productos WHERE tenant_id = '" + tenant +
            "' ON CONFLICT DO NOTHING");
    db.exec("ANALYZE");
    const size_t expected = std::stoul(db.scalar(
        "SELECT count(*) FROM public.productos WHERE activo AND tenant_id = '" + tenant + "'"));

    QTemporaryDir data;
    StandIn::Gateway gateway({QString::fromStdString(db.conninfo()), data.path()});
    if (gateway.listen(QHostAddress::LocalHost, 0) == 0) {
        state.SkipWithError("the stand-in could not listen");
        return;
    }
    Core::LocalStore store(data.filePath(u"store.json"_s));
    TestSupport::runTask(store.load());
    TestSupport::FakeClock clock(QDateTime::currentDateTimeUtc());
    Backend::BackendOptions options;
    options.auth.autoRefresh = false;
    Backend::BackendClient backend({QUrl(gateway.baseUrl()), gateway.anonKey()}, store, clock,
                                   nullptr, options);
    TestSupport::runTask(
        backend.auth().signInWithPassword(u"demo@vendalia.local"_s, u"Demo12345678"_s));
    const Core::CatalogSource source{
        u"productos:"_s + QString::fromStdString(tenant) + u":"_s + QString::fromStdString(branch),
        kProducts.columns, u"productos"_s, QString::fromStdString(tenant),
        QString::fromStdString(branch)};

    size_t rows = 0;
    const long rssBefore = peakRssKb();
    for (auto _ : state) {
        state.PauseTiming();
        TestSupport::runTask(store.removeWithPrefix(u"cache:"_s)); // as after signing in again
        state.ResumeTiming();
        Json result;
        try {
            Core::CatalogLimits limits;
            limits.fullLoad =
                std::chrono::minutes(20); // the figure is the load's own time, past the usual limit
            result =
                TestSupport::runTask(Core::syncCatalogCache(backend, store, clock, source, limits),
                                     std::chrono::minutes(21));
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        state.PauseTiming();
        rows = result.size();
        result = Json();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["rows_expected"] = double(expected);
    state.counters["peak_rss_increase_mb"] = double(peakRssKb() - rssBefore) / 1024.0;
    TestSupport::runTask(store.flush());
}

// Each catalog figure at 10,000, 100,000 and 300,000 products.
void catalogSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_FullLoadFromStandIn)->Apply(catalogSizes)->Iterations(1);
BENCHMARK(BM_DeltaSyncNothingChanged)->Apply(catalogSizes)->Iterations(5);
BENCHMARK(BM_DeltaSync100Changed)->Apply(catalogSizes)->Iterations(5);
BENCHMARK(BM_FirstDeltaSyncNothingChanged)->Apply(catalogSizes)->Iterations(3);
BENCHMARK(BM_FirstDeltaSync100Changed)->Apply(catalogSizes)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
