// Speed figures of the checkout against the local stand-in: a 5-line sale from the confirmed
// payment to the registered sale (the work between "Confirmar" and the done dialog: document,
// registration, the cart emptied), the same with the backend down (until the queued sale is on
// disk, with a 20 MB store), and the delivery of 200 queued sales, one at a time. Needs the private
// PostgreSQL of `./dev test` (PG* variables and the template database); skips otherwise.
#include "core/backend/backend.h"
#include "core/clock/clock.h"
#include "core/store/localstore.h"
#include "sale/cart/cart.h"
#include "sale/checkout/saledocument.h"
#include "sale/checkout/saleregistration.h"
#include "sale/outbox/offlinesalequeue.h"

#include "gateway/gateway.h"
#include "support.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

constexpr char Branch[] = "d0000000-0000-4000-8000-0000000000b1";
constexpr char Register[] = "d0000000-0000-4000-8000-0000000000c1";

struct World
{
    QTemporaryDir dir;
    std::unique_ptr<TestSupport::TestDatabase> db;
    std::unique_ptr<StandIn::Gateway> gateway;
    std::unique_ptr<Core::LocalStore> store;
    std::unique_ptr<Backend::BackendClient> backend;
    std::unique_ptr<Sale::Cart> cart;
};
World *g_world = nullptr;

bool setUp()
{
    if (!TestSupport::databaseAvailable()) {
        std::fprintf(stderr, "checkout_bench: no PostgreSQL (PGHOST unset); run it under the "
                             "cluster of ./dev test\n");
        return false;
    }
    g_world = new World;
    World &w = *g_world;
    w.db = std::make_unique<TestSupport::TestDatabase>();
    // The stand-in's fixed-window limits are switched off, so the figures measure the client; the
    // sale bucket (a burst of 300, then 2 a second) stays on, as a queue is delivered against it.
    w.db->exec("CREATE OR REPLACE FUNCTION privado.limitar(p_clave text, p_maximo integer, "
               "p_ventana integer, "
               "p_mensaje text, p_hint_min integer DEFAULT 1, p_hint_max integer DEFAULT NULL) "
               "RETURNS void "
               "LANGUAGE sql AS $$ SELECT $$");
    w.gateway = std::make_unique<StandIn::Gateway>(StandIn::GatewayOptions{
        QString::fromStdString(w.db->conninfo()), w.dir.filePath(u"gateway"_s)});
    if (w.gateway->listen() == 0)
        return false;
    w.store = std::make_unique<Core::LocalStore>(w.dir.filePath(u"store.json"_s));
    runTask(w.store->load());
    Backend::BackendOptions options;
    options.auth.autoRefresh = false;
    w.backend = std::make_unique<Backend::BackendClient>(
        Backend::BackendSettings{QUrl(w.gateway->baseUrl()), w.gateway->anonKey()}, *w.store,
        Core::systemClock(), nullptr, options);
    runTask(w.backend->auth().signInWithPassword(u"demo@vendalia.local"_s, u"Demo12345678"_s));
    w.cart = std::make_unique<Sale::Cart>(Core::systemClock());
    const std::pair<const char *, double> products[] = {
        {"01", 18}, {"02", 12}, {"03", 26}, {"10", 32}, {"12", 34}};
    for (const auto &[suffix, price] : products) {
        Sale::CartLine line;
        line.itemId = u"d0000000-0000-4000-8000-0000000001"_s + QLatin1StringView(suffix);
        line.description = line.itemId;
        line.unitPrice = line.listPrice = price;
        w.cart->addCartLine(line);
    }
    return true;
}

Core::Json fiveLineSale()
{
    const Sale::PaymentLine cash{Sale::PaymentMethod::Cash, 200, std::nullopt, std::nullopt};
    return Sale::buildSalePayload(*g_world->cart, QString::fromLatin1(Register), {cash},
                                  QString::fromLatin1(Branch), Core::systemClock().now());
}

void reportSpread(benchmark::State &state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

void BM_RegisterFiveLineSale(benchmark::State &state)
{
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Core::Json document = fiveLineSale();
        runTask(Sale::registerSale(*g_world->backend, document));
        benchmark::DoNotOptimize(document);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportSpread(state, std::move(samples));
}

// The backend is down: the sale goes to the queue and the figure ends when it is on disk, with a
// store already holding 20 MB (pictures kept by the device).
void BM_QueueSaleWithLargeStore(benchmark::State &state)
{
    QTemporaryDir dir;
    Core::LocalStore store(dir.filePath(u"store.json"_s));
    runTask(store.load());
    const QString picture(100 * 1024, u'A');
    for (int i = 0; i < 200; ++i)
        store.setText(u"img:foto%1"_s.arg(i), picture);
    runTask(store.flush(), std::chrono::minutes(1));
    Sale::OfflineSaleQueue queue(store, *g_world->backend, Core::systemClock());
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Core::Json document = fiveLineSale();
        document["origen"] = "offline";
        const bool onDisk = runTask(queue.enqueueOfflineSale(std::move(document)));
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!onDisk)
            state.SkipWithError("the queued sale did not reach the disk");
    }
    reportSpread(state, std::move(samples));
}

void BM_DeliverTwoHundredQueued(benchmark::State &state)
{
    Sale::OfflineSaleQueue queue(*g_world->store, *g_world->backend, Core::systemClock());
    for (auto _ : state) {
        state.PauseTiming();
        QStringList pending;
        for (int i = 0; i < 200; ++i) {
            Core::Json document = fiveLineSale();
            document["origen"] = "offline";
            pending << Core::dumpJson(document);
        }
        runTask(g_world->store->setTextList(u"outbox:pendientes"_s, pending));
        // Each round is a register's day of queued sales arriving on its own: the user's sale
        // bucket starts full, as it is for a register back online after a while.
        g_world->db->exec("DELETE FROM privado.cubetas");
        state.ResumeTiming();
        const int sent = runTask(queue.sendOfflineSales(), std::chrono::minutes(2));
        if (sent != 200) {
            std::fprintf(stderr, "delivered %d of 200, %d still queued\n", sent,
                         queue.countPendingOfflineSales());
            state.SkipWithError("not every queued sale was delivered");
        }
    }
}

} // namespace

BENCHMARK(BM_RegisterFiveLineSale)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_QueueSaleWithLargeStore)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(BM_DeliverTwoHundredQueued)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (!setUp())
        return 0;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
