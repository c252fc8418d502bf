// The stand-in as `./dev run` keeps it: a gateway process that is killed and started again, on a
// PostgreSQL of its own that is restarted under it. Everything talks over loopback and a private
// socket folder; every wait has a limit.
#include "standinfixture.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QUuid>
#include <QWebSocket>

#include <libpq-fe.h>

#include <set>

using namespace StandInTests;
using namespace std::chrono_literals;

namespace {

// Every sale built by saleDocument names this branch, the burst as well as the single sales.
constexpr char Branch[] = "d0000000-0000-4000-8000-0000000000b1";
const QString kSource = QStringLiteral(VENDALIA_SOURCE_DIR);

// Runs a bash command with the project's PostgreSQL helpers loaded; yields its output.
QString shell(const QString &command, int timeoutMs = 60000)
{
    // The two output channels are merged so that the error text of a failing command shows up in
    // the test message below.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral("source '%1/standin/scripts/pg.sh' && %2").arg(kSource, command)});
    // A timeout is recorded but does not stop the function: the process is killed, and whatever it
    // had printed is still returned. Callers therefore check the output they depend on, as SetUp
    // does with the folder.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        ADD_FAILURE() << "timed out: " << command.toStdString();
    }
    const QString out = QString::fromUtf8(p.readAll()).trimmed();
    EXPECT_EQ(p.exitCode(), 0) << command.toStdString() << "\n" << out.toStdString();
    return out;
}

// Port 0 lets the system choose. The probe closes when the function returns, which frees the
// number for the gateway to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Cluster folder, database port and gateway port are fixed once per test and stay the same over
// every restart, so conninfo and base() remain valid while the processes behind them are replaced.
class StandInRestarts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        // its own cluster: restarting it touches nobody else's database
        m_pgDir = shell(
            QStringLiteral("PGPORT=%1 pg_start_temp >/dev/null && echo \"$PGDIR\"").arg(m_pgPort));
        // The commands below are built from this folder, so an empty name ends the setup here.
        // TearDown then skips its cleanup of the cluster.
        ASSERT_FALSE(m_pgDir.isEmpty());
        // Each shell() call is a new bash, so these settings are put in front of each command
        // again. A folder as PGHOST makes PostgreSQL clients connect through the Unix socket in
        // it.
        env = QStringLiteral("PGHOST='%1' PGPORT=%2 PGUSER=postgres PGDIR='%1'")
                  .arg(m_pgDir)
                  .arg(m_pgPort);
        // The prefix appears twice because a shell assignment in front of a command covers that
        // command alone, not the one after &&.
        shell(env + QStringLiteral(" psql -X -q -d postgres -c 'CREATE DATABASE tienda' && ") +
              env + QStringLiteral(" standin_apply_sql tienda '%1/standin/sql'").arg(kSource));
        conninfo = QStringLiteral("host=%1 port=%2 user=postgres dbname=tienda")
                       .arg(m_pgDir)
                       .arg(m_pgPort);
        m_port = freePort();
        startGateway();
    }

    void TearDown() override
    {
        // The message handlers write to a set local to the test body, which is gone by now, so the
        // sockets are deleted before anything else is shut down.
        for (QWebSocket *ws : m_sockets)
            delete ws;
        stopGateway();
        // The gateway's data lies inside this folder, so the gateway has been stopped first. The
        // semicolon, unlike &&, removes the folder even when pg_stop fails.
        if (!m_pgDir.isEmpty())
            shell(env + QStringLiteral(" pg_stop; rm -rf '%1'").arg(m_pgDir));
    }

    // Serves the first start and the one after killGateway. The earlier process must have ended,
    // because the new one takes the same port and data folder.
    void startGateway()
    {
        m_gateway = std::make_unique<QProcess>();
        m_gateway->setProcessChannelMode(QProcess::MergedChannels);
        m_gateway->start(QStringLiteral(STANDIN_EXECUTABLE),
                         {QStringLiteral("--database"), conninfo, QStringLiteral("--data"),
                          m_pgDir + QStringLiteral("/gateway"), QStringLiteral("--port"),
                          QString::number(m_port)});
        ASSERT_TRUE(m_gateway->waitForStarted(10000));
        // A started process is not yet one that answers, so requests wait until it has printed
        // this word.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return m_gateway->readAll().contains("listening"); }, 10s));
        // The key is read again after each start and the client rebuilt with it, so requests carry
        // the key found in the data folder of the running gateway.
        QFile key(m_pgDir + QStringLiteral("/gateway/anon_key"));
        ASSERT_TRUE(key.open(QIODevice::ReadOnly));
        http = std::make_unique<Http>(base(), QString::fromLatin1(key.readAll().trimmed()));
    }

    // As a crash does it: no chance to finish anything.
    void killGateway()
    {
        m_gateway->kill();
        // Waiting for the end matters: startGateway binds the same port right afterwards.
        m_gateway->waitForFinished(5000);
    }

    void stopGateway()
    {
        // There is no process when SetUp ended before starting one.
        if (!m_gateway)
            return;
        m_gateway->terminate();
        if (!m_gateway->waitForFinished(5000))
            killGateway();
        m_gateway.reset();
    }

    void restartDatabase()
    {
        // An immediate stop cuts all connections without a clean shutdown, and the server recovers
        // from its log on the next start. runuser is needed because PostgreSQL refuses to run as
        // root. The start waits up to 60 seconds for readiness and uses the same socket folder and
        // port as before, so conninfo still fits.
        shell(QStringLiteral("pg_bin && runuser -u postgres -- \"$PGBIN/pg_ctl\" -D '%1/data' stop "
                             "-m immediate >/dev/null && runuser -u postgres -- \"$PGBIN/pg_ctl\" "
                             "-D '%1/data' -l '%1/server.log' -w -t 60 -o \"-k %1 -c "
                             "listen_addresses='' -p %2\" start >/dev/null")
                  .arg(m_pgDir)
                  .arg(m_pgPort));
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    QString signIn()
    {
        const Reply r =
            http->post(QStringLiteral("/auth/v1/token?grant_type=password"),
                       {{"email", "demo@vendalia.local"}, {"password", "Demo12345678"}});
        // A reply without a token yields an empty string, which the test checks after its first
        // sign-in.
        return QString::fromStdString(r.json().value("access_token", ""));
    }

    static Json saleDocument(const std::string &id)
    {
        // One line of 1 at 2 with no payments. Json::array() is spelled out because empty braces
        // would become null.
        return {{"p_venta",
                 {{"id", id},
                  {"sucursal_id", Branch},
                  {"origen", "online"},
                  {"lineas", {{{"concepto", "Bolsa"}, {"precio_unitario", 2}, {"cantidad", 1}}}},
                  {"pagos", Json::array()}}}};
    }

    // One sale, delivered again (same id) while the gateway answers that it could not reach the
    // database; yields its id.
    std::string sell(const QString &token)
    {
        // The id is made once, outside the retry, so that each delivery is the same sale and not a
        // new one.
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        int status = 0;
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                status =
                    http->post(u"/rest/v1/rpc/registrar_venta"_qs, saleDocument(id), token).status;
                // Only 503 is tried again. Replies 503, 503, 200 end with 200, while a 400 ends
                // the wait at once and fails the check below.
                return status != 503;
            },
            10s));
        EXPECT_EQ(status, 200);
        return id;
    }

    // A channel on `ventas`; the ids of the sales whose changes reached it go to `heard`.
    void subscribe(const QString &token, std::set<std::string> *heard)
    {
        // The socket belongs to m_sockets until TearDown; `heard` must stay alive as long as
        // messages can arrive.
        auto *ws = new QWebSocket();
        m_sockets.push_back(ws);
        bool joined = false;
        QObject::connect(ws, &QWebSocket::textMessageReceived, ws, [=, &joined](const QString &m) {
            // With exceptions turned off, unreadable text gives a discarded value, which is not an
            // array and is skipped by the next check.
            const Json frame = Json::parse(m.toStdString(), nullptr, false);
            if (!frame.is_array() || frame.size() != 5)
                return;
            // Protocol version 2.0.0, requested in the address below, sends arrays of five: join
            // reference, reference, topic, event and payload. Index 3 is therefore the event and
            // index 4 its payload.
            if (frame[3] == "phx_reply" && frame[4].value("status", "") == "ok")
                joined = true;
            if (frame[3] != "postgres_changes")
                return;
            // A missing record becomes null through these defaults and is skipped instead of
            // throwing.
            const Json record = frame[4].value("data", Json::object()).value("record", Json());
            if (record.is_object())
                heard->insert(record.value("id", ""));
        });
        ws->open(QUrl(base().replace(u"http"_qs, u"ws"_qs) + u"/realtime/v1/websocket?apikey="_qs +
                      http->key() + u"&vsn=2.0.0"_qs));
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return ws->state() == QAbstractSocket::ConnectedState; }, 5s));
        const Json bindings =
            Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "ventas"}}});
        ws->sendTextMessage(
            QString::fromStdString(Json::array({"1",
                                                "1",
                                                "realtime:ventas",
                                                "phx_join",
                                                {{"config", {{"postgres_changes", bindings}}},
                                                 {"access_token", token.toStdString()}}})
                                       .dump()));
        // Returning only after the join is confirmed means that a sale made next falls within the
        // subscription.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return joined; }, 5s));
    }

    // Whether the gateway's change feed is connected and listening (the database's own view).
    bool feedListening() const
    {
        // A fresh connection is opened for each poll. Failing to connect counts as not listening,
        // which lets the caller simply ask again.
        PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
        bool listening = false;
        if (PQstatus(c) == CONNECTION_OK) {
            // For an idle session this view shows its last statement, so a feed that issued LISTEN
            // and then waits is counted.
            PGresult *r = PQexec(c, "SELECT count(*) FROM pg_stat_activity WHERE application_name "
                                    "= 'standin realtime' AND query = 'LISTEN realtime_changes'");
            listening = PQresultStatus(r) == PGRES_TUPLES_OK && std::atoi(PQgetvalue(r, 0, 0)) > 0;
            PQclear(r);
        }
        // The connection object has to be released even when connecting failed.
        PQfinish(c);
        return listening;
    }

    QString env;
    QString conninfo;
    std::unique_ptr<Http> http;

private:
    // The process id spreads parallel runs over ports 56000 to 59999: process 12345 gives 345,
    // hence 56345.
    int m_pgPort = 56000 + int(QCoreApplication::applicationPid() % 4000);
    QString m_pgDir;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_gateway;
    std::vector<QWebSocket *> m_sockets;
};

// A gateway killed during a burst of sales and started again, then a database restarted under it:
// the subscriber hears every sale made once the database is back.
TEST_F(StandInRestarts, ChangesReachASubscriberAfterTheGatewayAndTheDatabaseRestart)
{
    QString token = signIn();
    ASSERT_FALSE(token.isEmpty());
    {
        // Declared before the replies so that it is destroyed after them; the manager is their
        // parent and would otherwise delete them a second time.
        QNetworkAccessManager nam;
        std::vector<std::unique_ptr<QNetworkReply>> burst;
        for (int i = 0; i < 40; ++i) {
            QNetworkRequest request(QUrl(base() + u"/rest/v1/rpc/registrar_venta"_qs));
            request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_qs);
            request.setRawHeader("apikey", http->key().toUtf8());
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            burst.emplace_back(
                nam.post(request, QByteArray::fromStdString(saleDocument(id).dump())));
        }
        // One finished answer shows that the gateway is working through the burst, which is the
        // moment to kill it.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                return std::any_of(burst.begin(), burst.end(),
                                   [](const auto &r) { return r->isFinished(); });
            },
            10s));
        killGateway();
        // The result is ignored on purpose: the remaining requests may fail, and this only gives
        // them time to end.
        TestSupport::waitUntil(
            [&] {
                return std::all_of(burst.begin(), burst.end(),
                                   [](const auto &r) { return r->isFinished(); });
            },
            5s);
    }
    startGateway();
    token = signIn();
    std::set<std::string> heard;
    subscribe(token, &heard);
    // This sale proves that the subscription works before the database is restarted, so a later
    // silence can be put down to that restart.
    const std::string before = sell(token);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return heard.count(before) == 1; }, 5s));

    restartDatabase();
    // PostgreSQL does not keep notifications for a session that is not listening, so the sales
    // wait until the feed is back.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return feedListening(); }, 10s))
        << "the change feed did not come back";
    std::vector<std::string> after;
    for (int i = 0; i < 5; ++i)
        after.push_back(sell(token));
    // Arrival order does not matter, as the ids are looked up in a set. The message subtracts one
    // for the sale made before the restart.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(after.begin(), after.end(),
                               [&](const std::string &id) { return heard.count(id) == 1; });
        },
        10s))
        << "heard " << heard.size() - 1 << " of the 5 sales made after the restart";
}

} // namespace
