// Speed figures of the stand-in gateway over loopback: sales per second from 8 concurrent clients
// (and their p99), re-deliveries that must not create rows, and a 500-product read with stock.
// Needs the private PostgreSQL of `./dev test` (PG* variables and the template database); skips
// otherwise.
#include "gateway/gateway.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The ids are fixed so that the SQL of setUp, the sale documents and the product read can name the
// same tenant and branch without looking them up.
const char *kTenant = "c0000000-0000-4000-8000-0000000000a1";
const char *kBranch = "c0000000-0000-4000-8000-0000000000b1";
// The 2000 sales and their 2000 re-deliveries make at most 84 calls per user (2000 over 48 is 41
// or 42 in each pass), well inside the burst. With far fewer users the figures would measure
// refusals instead of sales.
constexpr int kUsers = 48; // registrar_venta is limited per user: a burst of 300, then 2 a second
constexpr int kProducts = 500;

// Built once by setUp and shared by the benchmarks, which run one after the other on the same
// rows: what one writes, the next one finds.
struct World
{
    std::unique_ptr<TestSupport::TestDatabase> db;
    std::unique_ptr<StandIn::Gateway> gateway;
    std::vector<QString> tokens;
    std::vector<QString> products;
    // Left by the sales benchmark for the re-delivery one, which has no sales of its own; the two
    // must run in one process, in the order they are registered.
    std::vector<Json> sentSales;
};
// Null until setUp has run and used unchecked everywhere else, so no benchmark may run when setUp
// returned false.
World *g_world = nullptr;

// The apikey header carries the anonymous key whoever calls; the bearer token is what tells the
// user. The sign-in has no user token yet and passes the anonymous key for both.
QNetworkRequest request(const QString &path, const QString &token)
{
    QNetworkRequest r(QUrl(g_world->gateway->baseUrl() + path));
    r.setRawHeader("apikey", g_world->gateway->anonKey().toUtf8());
    r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return r;
}

// Blocks the caller by turning a local event loop until the reply has finished. The HTTP status is
// not looked at: the body of a refusal is returned like that of a success.
QByteArray syncPost(QNetworkAccessManager &nam, const QString &path, const QByteArray &body,
                    const QString &token)
{
    QNetworkReply *reply = nam.post(request(path, token), body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}

// Fills the database first, then starts the gateway on it, then signs every user in through the
// gateway. Returns false before creating anything when there is no database.
bool setUp()
{
    if (!TestSupport::databaseAvailable()) {
        std::fprintf(stderr, "standin_bench: no PostgreSQL (PGHOST unset); run it under the "
                             "cluster of ./dev test\n");
        return false;
    }
    g_world = new World;
    g_world->db = std::make_unique<TestSupport::TestDatabase>();
    // User i gets an id ending in i padded to 12 digits (7 gives ...000000000007). The bcrypt cost
    // of 4 is the lowest there is, which keeps 48 hashes and 48 sign-ins short.
    std::string sql =
        "INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at) SELECT "
        "('c0000000-0000-4000-8000-' || lpad(i::text, 12, '0'))::uuid, 'bench' || i || "
        "'@prueba.test', "
        "crypt('Clave12345', gen_salt('bf', 4)), now() FROM generate_series(1, " +
        std::to_string(kUsers) + ") i;";
    sql += std::string("INSERT INTO tenants (id, nombre, giro_negocio) VALUES ('") + kTenant +
           "', 'Banco de pruebas', 'abarrotes');";
    // Builds the user ids with the same lpad expression as the insert above; the two must change
    // together. User 1 becomes the admin and owner, the others cashiers.
    sql +=
        std::string("INSERT INTO tenant_usuarios (tenant_id, usuario_id, rol, titular) SELECT '") +
        kTenant +
        "', ('c0000000-0000-4000-8000-' || lpad(i::text, 12, '0'))::uuid, CASE WHEN i = 1 THEN "
        "'admin' ELSE 'cajero' END, i = 1 "
        "FROM generate_series(1, " +
        std::to_string(kUsers) + ") i;";
    sql += std::string("INSERT INTO sucursales (id, tenant_id, nombre) VALUES ('") + kBranch +
           "', '" + kTenant + "', 'Centro');";
    // Prices run from 10 to 59 (product 49 costs 59, product 50 costs 10 again), which bounds the
    // total of a sale.
    sql += std::string("INSERT INTO productos (tenant_id, nombre, precio) SELECT '") + kTenant +
           "', 'Producto ' || i, 10 + i % 50 FROM generate_series(1, " + std::to_string(kProducts) +
           ") i;";
    // One stock row per product. A pass of 2000 sales with 5 units each takes 20 units of each of
    // the 500 products, so the stock never runs out.
    sql += std::string("INSERT INTO inventario (producto_id, sucursal_id, tenant_id, existencia) "
                       "SELECT id, '") +
           kBranch + "', '" + kTenant + "', 1000000 FROM productos WHERE tenant_id = '" + kTenant +
           "';";
    g_world->db->exec(sql);
    QTemporaryDir *dir = new QTemporaryDir();
    g_world->gateway = std::make_unique<StandIn::Gateway>(
        StandIn::GatewayOptions{QString::fromStdString(g_world->db->conninfo()), dir->path(), 8});
    // Has to come before the sign-ins, which go over HTTP to the gateway's base URL.
    g_world->gateway->listen();
    QNetworkAccessManager nam;
    for (int i = 1; i <= kUsers; ++i) {
        const QByteArray body = QByteArray::fromStdString(Json{
            {"email", "bench" + std::to_string(i) + "@prueba.test"},
            {"password", "Clave12345"}}.dump());
        const Json s =
            Json::parse(syncPost(nam, QStringLiteral("/auth/v1/token?grant_type=password"), body,
                                 g_world->gateway->anonKey())
                            .toStdString());
        // Tokens are kept in user order, so tokens[0] belongs to the admin.
        g_world->tokens.push_back(QString::fromStdString(s.value("access_token", "")));
    }
    // The database chose the product ids, so they are read back as one comma-separated text. Their
    // order is open, which does no harm: the sales only need them distinct.
    const std::string ids = g_world->db->scalar(
        std::string("SELECT string_agg(id::text, ',') FROM productos WHERE tenant_id = '") +
        kTenant + "'");
    for (const QString &id : QString::fromStdString(ids).split(u','))
        g_world->products.push_back(id);
    return true;
}

// Sale n takes five products in a row, wrapping at 500: sale 0 uses positions 0 to 4, sale 99 uses
// 495 to 499, and sale 100 starts at 0 again. No product comes twice in one sale.
Json saleDocument(int n)
{
    Json lines = Json::array();
    for (int i = 0; i < 5; ++i)
        lines.push_back(
            {{"producto_id", g_world->products[size_t((n * 5 + i) % kProducts)].toStdString()},
             {"cantidad", 1}});
    // The new id makes each document a sale of its own; sending the same document again repeats
    // the id. The payment of 500 covers any sale, as five lines cost at most 5 x 59 = 295.
    return {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
            {"sucursal_id", kBranch},
            {"origen", "offline"},
            {"creado_en", "2025-06-01T16:00:00.000Z"},
            {"lineas", lines},
            {"pagos", {{{"metodo", "efectivo"}, {"monto", 500}}}}};
}

// Sends `documents` from `clients` concurrent clients; yields each call's latency in ms and the
// failures.
std::vector<double> deliver(const std::vector<Json> &documents, int clients, int *failures)
{
    // A network manager per client keeps the clients from sharing connections.
    std::vector<std::unique_ptr<QNetworkAccessManager>> nams;
    for (int i = 0; i < clients; ++i)
        nams.push_back(std::make_unique<QNetworkAccessManager>());
    std::vector<double> latencies;
    size_t next = 0;
    int running = 0;
    QEventLoop loop;
    // Sends the next document for one client; its finished handler calls launch again, so each
    // client has one call in flight. All of it runs on this thread's event loop, so the counters
    // need no lock. With 10 documents and 8 clients, 0 to 7 start at once and the first two
    // clients to finish take 8 and 9.
    std::function<void(int)> launch = [&](int client) {
        if (next >= documents.size()) {
            if (running == 0)
                loop.quit();
            return;
        }
        const size_t index = next++;
        // Chosen by position in the list, so a re-delivered sale comes from the same user that
        // sent it first.
        const QString &token = g_world->tokens[index % g_world->tokens.size()];
        auto *timer = new QElapsedTimer();
        // Started before the body is built, so a latency includes turning the document into JSON.
        timer->start();
        ++running;
        QNetworkReply *reply = nams[size_t(client)]->post(
            request(QStringLiteral("/rest/v1/rpc/registrar_venta"), token),
            QByteArray::fromStdString(Json{{"p_venta", documents[index]}}.dump()));
        // The handler refers to locals of deliver; that holds because the loop ends only once no
        // call is running.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, timer, client] {
            latencies.push_back(double(timer->nsecsElapsed()) / 1e6);
            delete timer;
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                ++*failures;
            reply->deleteLater();
            --running;
            // Runs before the check for the end: while documents remain it raises running again,
            // so zero then means that the last reply is in.
            launch(client);
            if (running == 0 && next >= documents.size())
                loop.quit();
        });
    };
    for (int c = 0; c < clients; ++c)
        launch(c);
    loop.exec();
    return latencies;
}

void BM_RegistrarVenta8Clients(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<Json> docs;
        for (int i = 0; i < 2000; ++i)
            docs.push_back(saleDocument(i));
        int failures = 0;
        QElapsedTimer wall;
        // The documents are ready by now; the rate covers only their delivery.
        wall.start();
        std::vector<double> lat = deliver(docs, 8, &failures);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        std::sort(lat.begin(), lat.end());
        // Counts every document sent, refused ones too, so the rate only means sales when failures
        // is 0.
        state.counters["sales_per_s"] = double(docs.size()) / seconds;
        // Of 2000 sorted latencies this takes index 1980, which leaves 19 slower ones above it.
        state.counters["p99_ms"] = lat[size_t(double(lat.size()) * 0.99)];
        state.counters["median_ms"] = lat[lat.size() / 2];
        state.counters["failures"] = failures;
        g_world->sentSales = docs;
    }
}
// One iteration is already 2000 sales; more of them would overwrite the counters and use up the
// users' burst.
BENCHMARK(BM_RegistrarVenta8Clients)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Sends the stored sales again with their ids unchanged and compares the number of sales in the
// table before and after; new_rows has to be 0.
void BM_RedeliveryCreatesNoRow(benchmark::State &state)
{
    for (auto _ : state) {
        const std::string before = g_world->db->scalar("SELECT count(*) FROM ventas");
        std::vector<Json> docs(g_world->sentSales.begin(), g_world->sentSales.end());
        int failures = 0;
        QElapsedTimer wall;
        wall.start();
        deliver(docs, 8, &failures);
        state.counters["redeliveries_per_s"] =
            double(docs.size()) / (double(wall.nsecsElapsed()) / 1e9);
        const std::string after = g_world->db->scalar("SELECT count(*) FROM ventas");
        state.counters["new_rows"] = std::stod(after) - std::stod(before);
        state.counters["failures"] = failures;
    }
}
BENCHMARK(BM_RedeliveryCreatesNoRow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reads as user 1. The limit in the path equals kProducts, so the two have to change together.
void BM_Select500ProductsWithStock(benchmark::State &state)
{
    QNetworkAccessManager nam;
    const QString path =
        QStringLiteral(
            "/rest/v1/productos?select=id,nombre,precio,inventario(existencia,sucursal_id)"
            "&tenant_id=eq.%1&inventario.sucursal_id=eq.%2&order=nombre&limit=500")
            .arg(QLatin1String(kTenant), QLatin1String(kBranch));
    size_t rows = 0;
    for (auto _ : state) {
        QNetworkReply *reply = nam.get(request(path, g_world->tokens[0]));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Parsed without exceptions. An array gives its number of rows, while an error object
        // would give its number of members, so only a count of 500 shows a whole read.
        rows = Json::parse(reply->readAll().toStdString(), nullptr, false).size();
        reply->deleteLater();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Select500ProductsWithStock)
    ->Repetitions(5)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);

} // namespace

// Without a database the program still ends with 0, so a skipped run does not count as a failure.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (!setUp())
        return 0;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // The gateway works on the database, so it goes first.
    g_world->gateway.reset();
    g_world->db.reset();
    return 0;
}
