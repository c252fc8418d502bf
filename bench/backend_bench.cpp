// Figures of the backend client: building one query, and the catalog delta sync of a large kept copy.
#include "core/backend/backend.h"
#include "core/clock/clock.h"
#include "core/store/catalogcache.h"
#include "core/store/localstore.h"

#include "fakeclock.h"
#include "support.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

// An in-process backend: the delta's changed-rows query gets `changed`, every other query an empty list.
class InProcessTransport final : public Backend::Transport
{
public:
    explicit InProcessTransport(QByteArray changed) : m_changed(std::move(changed)) {}
    QCoro::Task<Backend::HttpResponse> send(Backend::HttpRequest request) override
    {
        Backend::HttpResponse r;
        r.status = 200;
        const QByteArray query = request.url.query(QUrl::FullyEncoded).toUtf8();
        const bool changedRows = request.url.path().endsWith(u"/productos"_s) && query.contains("actualizado_en=gt.") &&
                                 query.contains("offset=0&");
        r.body = changedRows ? m_changed : QByteArray("[]");
        co_return r;
    }

private:
    QByteArray m_changed;
};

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
            {"inventario", Json::array({{{"existencia", i % 50}, {"sucursal_id", "s1"}, {"actualizado_en", changed}}})}};
}

void deltaSync(benchmark::State &state, int changedCount)
{
    QTemporaryDir dir;
    Core::LocalStore store(dir.filePath(u"store.json"_s));
    TestSupport::runTask(store.load());
    TestSupport::FakeClock clock(QDateTime::currentDateTimeUtc());
    Json kept = Json::array();
    for (int i = 0; i < 100000; ++i)
        kept.push_back(product(i, "2026-02-01T00:00:00+00:00"));
    const Core::CatalogSource source{u"productos:t1:s1"_s, u"id, nombre, codigo_barras, sku, categoria, unidad, precio, inventariable, atributos"_s,
                                     u"productos"_s, u"t1"_s, u"s1"_s};
    const QString keptText = Core::dumpJson(kept);
    const QString record = u"{\"hasta\":\"2026-03-01T00:00:00+00:00\",\"completo\":\"%1\"}"_s.arg(
        clock.now().toLocalTime().addSecs(-60).toString(Qt::ISODateWithMs));
    TestSupport::runTask(store.setText(u"cache:productos:t1:s1"_s, keptText));
    TestSupport::runTask(store.setText(u"sync:productos:t1:s1"_s, record));
    TestSupport::runTask(store.flush());

    Json changed = Json::array();
    for (int i = 0; i < changedCount; ++i)
        changed.push_back(product(i * 997 % 100000, "2026-03-01T12:00:00+00:00"));
    Backend::BackendOptions options;
    options.auth.autoRefresh = false;
    Backend::BackendClient backend({QUrl(u"http://in-process"_s), u"k"_s}, store, clock,
                                   std::make_unique<InProcessTransport>(QByteArray::fromStdString(changed.dump())),
                                   options);
    size_t rows = 0;
    for (auto _ : state) {
        const Json result = TestSupport::runTask(Core::syncCatalogCache(backend, store, clock, source), std::chrono::seconds(60));
        rows = result.size();
    }
    const bool unchanged = store.getText(u"cache:productos:t1:s1"_s) == keptText &&
                           store.getText(u"sync:productos:t1:s1"_s) == record;
    state.counters["rows"] = double(rows);
    state.counters["store_unchanged"] = unchanged ? 1 : 0;
    TestSupport::runTask(store.flush());
}

void BM_DeltaSync100kNothingChanged(benchmark::State &state) { deltaSync(state, 0); }
void BM_DeltaSync100k100Changed(benchmark::State &state) { deltaSync(state, 100); }
BENCHMARK(BM_DeltaSync100kNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeltaSync100k100Changed)->Unit(benchmark::kMillisecond)->Iterations(5);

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
