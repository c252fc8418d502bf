// Figures of the stand-in gateway under hostile clients: one business's 500-product read (p99)
// while 24 clients of another business send the largest query trees the limits allow, and the
// growth of the gateway's memory after 100 refused 300 MB bodies. Needs the private PostgreSQL of
// `./dev test`; skips otherwise.
#include "gateway/gateway.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

// setUp splices these ids straight into its SQL text, so tenants, memberships, branch and products
// can refer to one another in a single batch without reading generated ids back.
const char *kVictim = "f1000000-0000-4000-8000-0000000000a1";
const char *kVictimBranch = "f1000000-0000-4000-8000-0000000000b1";
const char *kAttacker = "f2000000-0000-4000-8000-0000000000a1";

// What both benchmarks share, filled once by setUp. The client threads read the port without a
// lock, which holds because nothing here changes between setUp and the end of the runs.
struct World
{
    std::unique_ptr<TestSupport::TestDatabase> db;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<StandIn::Gateway> gateway;
    QString victimToken;
    QString attackerToken;
    quint16 port = 0;
};
World *g_world = nullptr;

// Both credentials travel on each request: the project key as apikey and the caller's token as
// bearer. signIn has no user token yet and passes the project key for both.
QNetworkRequest request(const QString &path, const QString &token)
{
    QNetworkRequest r(QUrl(g_world->gateway->baseUrl() + path));
    r.setRawHeader("apikey", g_world->gateway->anonKey().toUtf8());
    r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return r;
}

// The nested event loop is what lets the gateway, living on this same thread, produce the answer;
// a blocking wait here would never end. Pass a reply just created: one that had already finished
// would not emit the signal again.
QByteArray wait(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}

// An answer object without access_token, such as a refused sign-in, gives an empty string, which
// setUp takes as a failure.
QString signIn(QNetworkAccessManager &nam, const char *email)
{
    const QByteArray body =
        QByteArray::fromStdString(Json{{"email", email}, {"password", "Clave12345"}}.dump());
    const QByteArray answer = wait(nam.post(
        request(QStringLiteral("/auth/v1/token?grant_type=password"), g_world->gateway->anonKey()),
        body));
    return QString::fromStdString(
        Json::parse(answer.toStdString(), nullptr, false).value("access_token", ""));
}

// The order matters: the gateway needs the database's connection text and an existing folder, and
// the sign-ins need both the inserted users and a listening gateway.
bool setUp()
{
    if (!TestSupport::databaseAvailable()) {
        std::fprintf(stderr, "standin_hostile_bench: no PostgreSQL (PGHOST unset); run it under "
                             "the cluster of ./dev test\n");
        return false;
    }
    g_world = new World;
    g_world->db = std::make_unique<TestSupport::TestDatabase>();
    const std::string victim = kVictim, attacker = kAttacker, branch = kVictimBranch;
    // The cross join of 500 numbers with two tenants gives 1000 products, 500 for each business.
    // Prices run from 10 to 59, since i = 49 gives 59 and i = 50 gives 10 again. Only the measured
    // business gets stock rows, one per product in its single branch.
    g_world->db->exec(
        "INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at) VALUES "
        "('f1000000-0000-4000-8000-00000000000a', 'victima@prueba.test', crypt('Clave12345', "
        "gen_salt('bf', 4)), now()),"
        "('f2000000-0000-4000-8000-00000000000a', 'atacante@prueba.test', crypt('Clave12345', "
        "gen_salt('bf', 4)), now());"
        "INSERT INTO tenants (id, nombre, giro_negocio) VALUES ('" +
        victim + "', 'Víctima', 'abarrotes'), ('" + attacker +
        "', 'Atacante', 'abarrotes');"
        "INSERT INTO tenant_usuarios (tenant_id, usuario_id, rol, titular) VALUES ('" +
        victim + "', 'f1000000-0000-4000-8000-00000000000a', 'admin', true), ('" + attacker +
        "', 'f2000000-0000-4000-8000-00000000000a', 'admin', true);"
        "INSERT INTO sucursales (id, tenant_id, nombre) VALUES ('" +
        branch + "', '" + victim +
        "', 'Centro');"
        "INSERT INTO productos (tenant_id, nombre, precio) SELECT t, 'Producto ' || i, 10 + i % 50 "
        "FROM generate_series(1, 500) i, (VALUES ('" +
        victim + "'::uuid), ('" + attacker +
        "'::uuid)) AS v(t);"
        "INSERT INTO inventario (producto_id, sucursal_id, tenant_id, existencia) SELECT id, '" +
        branch +
        "', tenant_id, 100 "
        "FROM productos WHERE tenant_id = '" +
        victim + "';");
    g_world->dir = std::make_unique<QTemporaryDir>();
    g_world->gateway = std::make_unique<StandIn::Gateway>(StandIn::GatewayOptions{
        QString::fromStdString(g_world->db->conninfo()), g_world->dir->path(), 8});
    g_world->port = g_world->gateway->listen();
    QNetworkAccessManager nam;
    g_world->victimToken = signIn(nam, "victima@prueba.test");
    g_world->attackerToken = signIn(nam, "atacante@prueba.test");
    return !g_world->victimToken.isEmpty() && !g_world->attackerToken.isEmpty();
}

// Runs the event loop (the gateway lives on this thread) until `done` holds.
template <class Done>
void serveUntil(Done done)
{
    // The awaited conditions are changed by other threads that post no event to this loop, so a
    // timer looks at them every 2 ms while the gateway keeps serving in between.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    loop.exec();
}

// The largest query string the limits allow: a select 16 embeds deep near its length bound and an
// `or` tree 16 levels deep full of leaves near its own.
QByteArray largestTarget()
{
    QByteArray select = "*";
    // Each round wraps the previous text: i = 0 gives *,inventario(*) and i = 1 gives
    // *,productos(*,inventario(*)). The last round, i = 14, puts inventario outermost, right under
    // the productos of the path, so the tables alternate all the way down.
    for (int i = 0; i < 15; ++i)
        select = "*," + QByteArray(i % 2 == 0 ? "inventario" : "productos") + "(" + select + ")";
    // Padding goes in front, at the outermost level, seven bytes at a time, so the text ends
    // between 8000 and 8006 bytes.
    while (select.size() < 8000)
        select = "nombre," + select;
    // Using the current size as suffix makes each leaf differ: the first is nombre.eq.x0 and the
    // next, 13 bytes later, nombre.eq.x13.
    QByteArray leaves;
    while (leaves.size() < 15900)
        leaves += "nombre.eq.x" + QByteArray::number(leaves.size()) + ",";
    leaves.chop(1);
    // The 15 inner or( groups plus the parameter's own parentheses make the 16 levels.
    return "/rest/v1/productos?select=" + select + "&or=(" + QByteArray("or(").repeated(15) +
           leaves + QByteArray(")").repeated(15) + ")";
}

// A blocking client of its own thread: sends `request` until `stop`, reading each answer.
void hammer(const QByteArray &request, const std::atomic<bool> &stop, std::atomic<int> &answered)
{
    // The socket is created inside the thread that uses it and driven by the waitFor calls, so
    // this thread needs no event loop.
    QTcpSocket s;
    while (!stop) {
        // The connection is kept between requests and opened again only after it was lost. A
        // failed attempt goes back to the loop head, where stop is looked at again.
        if (s.state() != QAbstractSocket::ConnectedState) {
            s.abort();
            s.connectToHost(QStringLiteral("127.0.0.1"), g_world->port);
            if (!s.waitForConnected(2000))
                continue;
        }
        s.write(request);
        s.waitForBytesWritten(2000);
        QByteArray in;
        qsizetype end = -1;
        while ((end = in.indexOf("\r\n\r\n")) < 0 && s.waitForReadyRead(30000))
            in += s.readAll();
        // The headers never completed, through a timeout or a closed connection: the socket is
        // dropped and nothing is counted.
        if (end < 0) {
            s.abort();
            continue;
        }
        // Lower case is used only for the search, as positions stay the same. The name with its
        // colon is 15 bytes long, so "Content-Length: 42" leaves " 42", trimmed to 42. Without the
        // header the body counts as empty.
        const qsizetype at = in.toLower().indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0 : in.mid(at + 15, in.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        // end marks the start of the four-byte blank line, so a whole answer is end + 4 + length
        // bytes. Reading it out keeps its tail from being taken for the start of the next answer.
        while (in.size() < end + 4 + length && s.waitForReadyRead(30000))
            in += s.readAll();
        ++answered;
    }
}

void BM_Select500WhileLargestQueryTreesArrive(benchmark::State &state)
{
    const QByteArray target = largestTarget();
    // No Connection header is sent, so HTTP/1.1 keeps the connection open and hammer can reuse it.
    const QByteArray attack = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " +
                              g_world->gateway->anonKey().toUtf8() + "\r\nAuthorization: Bearer " +
                              g_world->attackerToken.toUtf8() + "\r\n\r\n";
    const QString path = QStringLiteral(
        "/rest/v1/productos?select=id,nombre,precio,inventario(existencia,sucursal_id)"
        "&order=nombre&limit=500");
    QNetworkAccessManager nam;
    for (auto _ : state) {
        std::atomic<bool> stop = false;
        std::atomic<int> answered = 0, finished = 0;
        std::vector<std::thread> attackers;
        // The threads hold references to locals of this iteration, so they must be joined before
        // it ends.
        for (int i = 0; i < 24; ++i)
            attackers.emplace_back([&] {
                hammer(attack, stop, answered);
                ++finished;
            });
        std::vector<double> latencies;
        size_t rows = 0;
        for (int i = 0; i < 500; ++i) {
            QElapsedTimer t;
            t.start();
            // Parsing is part of each latency. The last answer's size goes to the rows counter,
            // where 500 shows that the full list came back.
            rows = Json::parse(wait(nam.get(request(path, g_world->victimToken))).toStdString(),
                               nullptr, false)
                       .size();
            latencies.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        stop = true;
        // Clients may still be waiting for an answer that needs this thread's event loop. Joining
        // them at once would stall them until their timeouts, so the gateway serves on until all
        // 24 have left.
        serveUntil([&] { return finished == 24; });
        for (auto &a : attackers)
            a.join();
        std::sort(latencies.begin(), latencies.end());
        // With 500 sorted samples the index is 495, the 496th smallest; the median takes index
        // 250.
        state.counters["p99_ms"] = latencies[size_t(double(latencies.size()) * 0.99)];
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["rows"] = double(rows);
        state.counters["attack_answers"] = answered.load();
        state.counters["target_bytes"] = double(target.size());
    }
}
// One iteration already holds 500 samples, and a further one would overwrite the counters.
BENCHMARK(BM_Select500WhileLargestQueryTreesArrive)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The second field of statm is the resident page count; the first is read only to get past it. For
// example, 25600 pages of 4096 bytes give 100 MB.
double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One client that announces (or streams, chunked) a 300 MB body without an apikey and keeps
// sending.
void sendHugeBody(bool chunked)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), g_world->port);
    if (!s.waitForConnected(2000))
        return;
    s.write(chunked ? QByteArray("POST /rest/v1/productos HTTP/1.1\r\nHost: "
                                 "127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                    : QByteArray("POST /rest/v1/productos HTTP/1.1\r\nHost: "
                                 "127.0.0.1\r\nContent-Length: 314572800\r\n\r\n"));
    const QByteArray megabyte(1024 * 1024, 'x');
    // A chunk is its size in hex, a line break, the data and another line break; one megabyte is
    // announced as 100000. No zero-size chunk is ever sent, so the chunked body has no end of its
    // own.
    const QByteArray piece =
        chunked ? QByteArray::number(megabyte.size(), 16) + "\r\n" + megabyte + "\r\n" : megabyte;
    // 300 pieces of 1 MB match the announced 314572800 bytes. The loop ends early once the gateway
    // closes the connection or takes nothing for two seconds.
    for (int sent = 0; sent < 300 && s.state() == QAbstractSocket::ConnectedState; ++sent) {
        s.write(piece);
        if (!s.waitForBytesWritten(2000))
            break;
    }
}

void BM_MemoryAfter100Refused300MbBodies(benchmark::State &state)
{
    for (auto _ : state) {
        const double before = residentMb();
        std::atomic<int> done = 0;
        std::vector<std::thread> clients;
        for (int i = 0; i < 100; ++i) {
            // i is copied because the loop changes it while the thread runs; it sends odd clients
            // down the chunked path and even ones down the announced length, 50 each.
            clients.emplace_back([i, &done] {
                sendHugeBody(i % 2 == 1);
                ++done;
            });
            // at most ten at a time
            if (clients.size() % 10 == 0)
                serveUntil([&] { return done >= int(clients.size()) - 10; });
        }
        serveUntil([&] { return done >= 100; });
        for (auto &c : clients)
            c.join();
        // Connections are closed by the gateway's own event loop, so it runs until none is open;
        // measuring sooner would count buffers still held for them.
        serveUntil([&] { return g_world->gateway->openConnections() == 0; });
        state.counters["rss_before_mb"] = before;
        // The clients run in this same process, so the growth includes whatever memory they leave
        // behind.
        state.counters["rss_growth_mb"] = residentMb() - before;
    }
}
BENCHMARK(BM_MemoryAfter100Refused300MbBodies)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // A skipped run exits with 0, so it does not count as a failure.
    if (!setUp())
        return 0;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // The gateway goes before the database it was connected to.
    g_world->gateway.reset();
    g_world->db.reset();
    return 0;
}
