// Speed figure of the public booking page's booking call over loopback: bookings per second from 8
// concurrent clients, each on slots of its own resource, with their p99 and median. The challenges
// are fetched and solved before the clock starts (the figure is the backend's), at difficulty 1
// (the check costs one hash whatever the difficulty); the limits of the page are raised out of
// the way (the counting of each call still runs). Needs the private PostgreSQL of `./dev test`
// (PG* variables and the template database); skips otherwise.
#include "gateway/gateway.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Fixed ids, so that the SQL of setUp and the booking calls name the same tenant and service.
const char *kTenant = "e0000000-0000-4000-8000-0000000000a1";
const char *kService = "e0000000-0000-4000-8000-000000000211";
constexpr int kClients = 8;
// 150 bookings fill four days of 32 slots and 22 slots of a fifth, for each client.
constexpr int kBookingsPerClient = 150;
// Must agree with the opening hours that setUp inserts and with the 30 minutes of the service: 16
// hours give 32 slots, the last from 21:30 to 22:00.
constexpr int kSlotsPerDay = 32; // 06:00 to 22:00, every half hour

// The gateway is given the database's connection string and the folder's path, so both have to
// outlive it.
struct World
{
    std::unique_ptr<TestSupport::TestDatabase> db;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<StandIn::Gateway> gateway;
};
World *g_world = nullptr;

// The booking page has no signed-in user: the anonymous key serves as both the apikey and the
// bearer token.
QNetworkRequest request(const QString &function)
{
    QNetworkRequest r(
        QUrl(g_world->gateway->baseUrl() + QStringLiteral("/rest/v1/rpc/") + function));
    r.setRawHeader("apikey", g_world->gateway->anonKey().toUtf8());
    r.setRawHeader("Authorization", "Bearer " + g_world->gateway->anonKey().toUtf8());
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return r;
}

// Waits for the reply in a local event loop. Used only to prepare the bookings, one call at a
// time; the measured calls do not go through here. A body that is not JSON gives a discarded value
// instead of an exception.
Json syncCall(QNetworkAccessManager &nam, const QString &function, const Json &params)
{
    QNetworkReply *reply = nam.post(request(function), QByteArray::fromStdString(params.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const Json out = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return out;
}

// Appends one digit to an 11-digit last group: client 3 gives ...000000000303. The id is a valid
// UUID only for clients 0 to 9, which caps kClients at 10.
std::string resourceId(int client)
{
    return "e0000000-0000-4000-8000-00000000030" + std::to_string(client);
}

// Prepares settings and rows before the gateway starts, and returns false with nothing created
// when there is no database.
bool setUp()
{
    if (!TestSupport::databaseAvailable()) {
        std::fprintf(stderr, "standin_portal_bench: no PostgreSQL (PGHOST unset); run it under the "
                             "cluster of ./dev test\n");
        return false;
    }
    g_world = new World;
    g_world->db = std::make_unique<TestSupport::TestDatabase>();
    // ALTER DATABASE takes no expression for the name, hence the EXECUTE of a formatted statement.
    // The setting reaches only sessions opened afterwards, so this has to run before the gateway
    // connects.
    std::string sql =
        "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET vendalia.portal_dificultad = 1', "
        "current_database()); END $$;"
        "UPDATE privado.portal_limites SET maximo = 1000000;";
    // The tenant's configuration switches on both the agenda module and the portal.
    sql += std::string("INSERT INTO tenants (id, nombre, giro_negocio, configuracion) VALUES ('") +
           kTenant +
           "', 'Banco de reservas', 'barberia', '{\"modulos\": {\"agenda\": true}, \"portal\": "
           "{\"activo\": true}}');";
    sql += std::string("INSERT INTO sucursales (id, tenant_id, nombre) VALUES "
                       "('e0000000-0000-4000-8000-0000000000b1', '") +
           kTenant + "', 'Centro');";
    sql += std::string("INSERT INTO servicios (id, tenant_id, nombre, duracion_minutos, precio) "
                       "VALUES ('") +
           kService + "', '" + kTenant + "', 'Corte', 30, 120);";
    // One chair per client, open from 06:00 to 22:00 on all seven weekdays, so the bookings fit
    // whatever day the run starts on.
    for (int c = 0; c < kClients; ++c)
        sql += "INSERT INTO recursos (id, tenant_id, sucursal_id, nombre) VALUES ('" +
               resourceId(c) + "', '" + kTenant +
               "', 'e0000000-0000-4000-8000-0000000000b1', 'Silla " + std::to_string(c + 1) +
               "');"
               "INSERT INTO disponibilidad_recurso (tenant_id, recurso_id, dia_semana, "
               "hora_inicio, hora_fin) SELECT '" +
               kTenant + "', '" + resourceId(c) +
               "', d, '06:00', '22:00' FROM generate_series(0, 6) d;";
    g_world->db->exec(sql);
    g_world->dir = std::make_unique<QTemporaryDir>();
    StandIn::GatewayOptions options;
    options.conninfo = QString::fromStdString(g_world->db->conninfo());
    options.dataFolder = g_world->dir->path();
    // As many workers as there are clients.
    options.workers = 8;
    g_world->gateway = std::make_unique<StandIn::Gateway>(options);
    g_world->gateway->listen();
    return true;
}

// Tries 0, 1, 2 and so on until the SHA-256 of the seed followed by the number in decimal starts,
// in hex, with the wanted count of zeros. One zero takes about 16 tries on average, and each
// further zero 16 times more; with none wanted, 0 is the answer.
qint64 solve(const std::string &seed, int zeros)
{
    const QByteArray target(zeros, '0');
    for (qint64 n = 0;; ++n)
        if (QCryptographicHash::hash(QByteArray::fromStdString(seed) + QByteArray::number(n),
                                     QCryptographicHash::Sha256)
                .toHex()
                .startsWith(target))
            return n;
}

// The bookings of one client, in order: its own resource, one slot after the other from
// tomorrow on, a phone of its own each, with a solved challenge.
std::vector<Json> bookingsOf(QNetworkAccessManager &nam, int client)
{
    // The date is taken in the time zone of the slots. Starting tomorrow keeps every slot in the
    // future, whatever the hour of the run.
    const std::string tomorrow =
        g_world->db->scalar("SELECT ((now() AT TIME ZONE 'America/Mexico_City')::date + 1)::text");
    std::vector<Json> out;
    for (int i = 0; i < kBookingsPerClient; ++i) {
        // The quotient gives the day and the remainder the slot: i = 33 is one day after tomorrow
        // at 06:30. The local time is then turned into UTC text, so 06:30 at six hours behind UTC
        // is written as 12:30:00+00:00.
        const std::string start = g_world->db->scalar(
            "SELECT to_char((date '" + tomorrow + "' + " + std::to_string(i / kSlotsPerDay) +
            " + time '06:00' + interval '30 minutes' * " + std::to_string(i % kSlotsPerDay) +
            ") AT TIME ZONE 'America/Mexico_City' AT TIME ZONE 'UTC', "
            "'YYYY-MM-DD\"T\"HH24:MI:SS\"+00:00\"')");
        // Every booking fetches a challenge of its own and carries the challenge's id together
        // with the solution.
        const Json challenge =
            syncCall(nam, QStringLiteral("portal_reto"), {{"p_tenant_id", kTenant}});
        char phone[16];
        // Two digits for the client and six for the booking keep the numbers distinct: client 3,
        // booking 7 gives 5503000007. The ten digits and the closing zero fit the 16 bytes.
        std::snprintf(phone, sizeof phone, "55%02d%06d", client, i);
        out.push_back({{"p_tenant_id", kTenant},
                       {"p_servicio_id", kService},
                       {"p_recurso_id", resourceId(client)},
                       {"p_inicio", start},
                       {"p_nombre", "Cliente " + std::to_string(client) + "-" + std::to_string(i)},
                       {"p_telefono", phone},
                       {"p_email", ""},
                       {"p_reto", challenge.value("id", "")},
                       {"p_solucion",
                        solve(challenge.value("semilla", ""), challenge.value("dificultad", 0))}});
    }
    return out;
}

void BM_PortalReservar8Clients(benchmark::State &state)
{
    for (auto _ : state) {
        // Fetching and solving 1200 challenges, one after the other, stays out of the reported
        // time.
        state.PauseTiming();
        // Every iteration books the same slots from tomorrow on, so earlier bookings have to go
        // first or the slots would be taken. It also lets the count at the end cover this
        // iteration alone.
        g_world->db->exec("DELETE FROM citas; DELETE FROM clientes;");
        QNetworkAccessManager setupNam;
        std::vector<std::vector<Json>> bookings;
        for (int c = 0; c < kClients; ++c)
            bookings.push_back(bookingsOf(setupNam, c));
        state.ResumeTiming();

        std::vector<std::unique_ptr<QNetworkAccessManager>> nams;
        for (int c = 0; c < kClients; ++c)
            nams.push_back(std::make_unique<QNetworkAccessManager>());
        std::vector<double> latencies;
        // One position per client, not a shared queue: each client works through its own list in
        // order, so two clients never ask for the same slot.
        std::vector<size_t> next(kClients, 0);
        int running = 0, failures = 0;
        QEventLoop loop;
        QElapsedTimer wall;
        wall.start();
        // Sends one client's next booking and is called again by the handler of its reply, so a
        // client has one call in flight at a time. A client whose list is done simply stops.
        std::function<void(int)> launch = [&](int client) {
            if (next[size_t(client)] >= bookings[size_t(client)].size())
                return;
            // The reference stays valid because the lists do not change while the loop runs.
            const Json &params = bookings[size_t(client)][next[size_t(client)]++];
            auto timer = std::make_shared<QElapsedTimer>();
            timer->start();
            ++running;
            QNetworkReply *reply =
                nams[size_t(client)]->post(request(QStringLiteral("portal_reservar")),
                                           QByteArray::fromStdString(params.dump()));
            // Everything runs on this thread's event loop, so the shared counters need no lock.
            // The handler uses locals by reference, which live on until the loop has ended.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, timer, client] {
                latencies.push_back(double(timer->nsecsElapsed()) / 1e6);
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                    ++failures;
                reply->deleteLater();
                --running;
                launch(client);
                // launch has just raised running again if this client had more to send. A client
                // with bookings left always has a call in flight, so zero means that all are done.
                if (running == 0)
                    loop.quit();
            });
        };
        for (int c = 0; c < kClients; ++c)
            launch(c);
        loop.exec();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        std::sort(latencies.begin(), latencies.end());
        // Counts every reply, refused ones included; failures and booked tell how many were real
        // bookings.
        state.counters["bookings_per_s"] = double(latencies.size()) / seconds;
        // With 1200 sorted latencies this is index 1188, which leaves 11 slower ones above it.
        state.counters["p99_ms"] = latencies[size_t(double(latencies.size()) * 0.99)];
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["failures"] = failures;
        // Read from the table as a check on the HTTP statuses: a full run shows 8 x 150 = 1200.
        state.counters["booked"] =
            std::stod(g_world->db->scalar("SELECT count(*) FROM citas WHERE origen = 'portal'"));
    }
}
BENCHMARK(BM_PortalReservar8Clients)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

// A run without a database ends with 0, as a skip and not as a failure.
int main(int argc, char **argv)
{
    // Has to exist before setUp and the benchmarks, whose network calls rely on its event
    // handling.
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (!setUp())
        return 0;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // The gateway is taken down before the database it works on.
    g_world->gateway.reset();
    g_world->db.reset();
    return 0;
}
