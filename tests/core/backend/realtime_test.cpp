/*
 * Drives the realtime client against a WebSocket server living in the same process. Frames travel
 * over a real loopback socket, while the client's heartbeats, reconnect pauses and join limits
 * hang on a fake clock. The tests therefore alternate two moves: waitUntil lets frames arrive, and
 * clock.advance makes a timer due. The order matters, because advancing too early could spend the
 * time before the client has started its timer. The server keeps the frames it received, and the
 * tests read them back to check what the client sent.
 */
#include "core/backend/realtime.h"
#include "core/errors/failures.h"

#include "fakeclock.h"
#include "support.h"

#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <memory>

using namespace Backend;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::Json;
using TestSupport::waitUntil;

namespace {

// A realtime endpoint that accepts joins (echoing each binding with an id), answers heartbeats and
// records every frame it got.
class FakeRealtime
{
public:
    FakeRealtime() : m_server(u"fake"_s, QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system pick a free port; url() reads the chosen one back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            while (QWebSocket *raw = m_server.nextPendingConnection()) {
                m_urls.push_back(raw->requestUrl());
                // The list takes over a socket that Qt made a child of the server. m_sockets is
                // declared after m_server and so destroyed first; a socket deleted there leaves
                // its parent's child list and is not deleted twice.
                m_sockets.emplace_back(raw);
                QObject::connect(raw, &QWebSocket::textMessageReceived, raw,
                                 [this, raw](const QString &text) { onFrame(raw, text); });
            }
        });
    }
    QUrl url() const
    {
        return QUrl(u"ws://127.0.0.1:%1/realtime/v1/websocket"_s.arg(m_server.serverPort()));
    }

    // A frame is an array of join ref, ref, topic, event and payload, hence the indexes 0 to 4. It
    // is recorded before it is answered, so a join left without a reply still counts in joins().
    void onFrame(QWebSocket *socket, const QString &text)
    {
        const Json frame = Json::parse(text.toStdString());
        frames.push_back(frame);
        const std::string event = frame[3];
        if (event == "heartbeat") {
            send(socket, {nullptr,
                          frame[1],
                          "phoenix",
                          "phx_reply",
                          {{"status", "ok"}, {"response", Json::object()}}});
        } else if (event == "phx_join") {
            // Returning here leaves lastJoinRef as it was, so that field names the latest join
            // that got an answer.
            if (unansweredJoins > 0) {
                --unansweredJoins;
                return;
            }
            Json bindings = frame[4]["config"]["postgres_changes"];
            // Ids run from 100 in binding order: a channel with one binding gets 100, which makes
            // 999 in a pushed change an id it does not own.
            for (size_t i = 0; i < bindings.size(); ++i)
                bindings[i]["id"] = 100 + int(i);
            send(socket, {frame[0],
                          frame[1],
                          frame[2],
                          "phx_reply",
                          {{"status", "ok"}, {"response", {{"postgres_changes", bindings}}}}});
            lastJoinRef = frame[0];
        }
    }
    void send(QWebSocket *socket, const Json &frame)
    {
        socket->sendTextMessage(QString::fromStdString(frame.dump()));
    }
    // Goes out on the newest connection, so a client must have connected first: back() on an empty
    // list is undefined. Both refs are null since a change answers no request.
    void pushChange(const std::string &topic, int id, const Json &data)
    {
        send(m_sockets.back().get(),
             {nullptr, nullptr, topic, "postgres_changes", {{"ids", {id}}, {"data", data}}});
    }
    // The closed socket stays in the list; after a reconnect, back() is the new one.
    void dropConnection() { m_sockets.back()->close(); }
    int joins() const
    {
        return int(std::count_if(frames.begin(), frames.end(),
                                 [](const Json &f) { return f[3] == "phx_join"; }));
    }
    // Searches from the newest frame back. The pointer leads into frames and may dangle once a
    // later frame makes the vector grow, so look it up again after a wait.
    const Json *last(const char *event) const
    {
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
            if ((*it)[3] == event)
                return &*it;
        return nullptr;
    }

    std::vector<Json> frames;
    Json lastJoinRef;
    // How many coming joins to swallow; at 0 they are answered.
    int unansweredJoins = 0;
    std::vector<QUrl> m_urls;

private:
    QWebSocketServer m_server;
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
};

// These spans are measured on the fake clock, and the tests advance by the same figures: 40 ms for
// a heartbeat, 10 ms for a reconnect, 100 ms for a join. A change here has to be made there too.
RealtimeOptions fast()
{
    RealtimeOptions o;
    o.heartbeat = std::chrono::milliseconds(40);
    o.reconnectDelays = {std::chrono::milliseconds(10)};
    o.joinTimeout = std::chrono::milliseconds(100);
    return o;
}

Json changeData(const char *type, int id)
{
    return {{"schema", "public"},
            {"table", "citas"},
            {"commit_timestamp", "2026-03-02T12:00:00.000Z"},
            {"type", type},
            {"record", {{"id", id}, {"estado", "confirmada"}}},
            {"old_record", {{"id", id}}}};
}

// Follows one channel through join, delivery and a token change. Pushing waits for the subscribed
// signal, as the binding's id 100 reaches the client in the join reply.
TEST(Realtime, JoinsWithTheFilterAndDeliversMatchingChanges)
{
    FakeRealtime server;
    TestSupport::FakeClock clock; // the client's heartbeats, reconnects and join limits
    RealtimeClient client(server.url(), u"anon-key"_s, fast(), clock);
    client.setAccessToken(u"user-jwt"_s);
    std::vector<RealtimeChange> seen;
    int subscribed = 0;
    auto channel = client.channel(u"citas-t1"_s);
    channel->onPostgresChanges(
        u"citas"_s, [&](const RealtimeChange &c) { seen.push_back(c); },
        RowFilter{u"tenant_id"_s, u"t1"_s});
    QObject::connect(channel.get(), &RealtimeChannel::subscribed, [&] { ++subscribed; });
    channel->subscribe();

    ASSERT_TRUE(waitUntil([&] { return subscribed == 1; }, 3s));
    const QUrlQuery query(server.m_urls.at(0));
    EXPECT_EQ(query.queryItemValue(u"apikey"_s), u"anon-key"_s);
    EXPECT_EQ(query.queryItemValue(u"vsn"_s), u"2.0.0"_s);
    const Json &join = *server.last("phx_join");
    EXPECT_EQ(join[2], "realtime:citas-t1");
    EXPECT_EQ(join[0], join[1]);
    EXPECT_EQ(join[4]["access_token"], "user-jwt");
    EXPECT_EQ(join[4]["config"]["postgres_changes"][0], (Json{{"event", "*"},
                                                              {"schema", "public"},
                                                              {"table", "citas"},
                                                              {"filter", "tenant_id=eq.t1"}}));

    server.pushChange("realtime:citas-t1", 100, changeData("UPDATE", 7));
    server.pushChange("realtime:citas-t1", 999,
                      changeData("INSERT", 8)); // another binding's id: not ours
    // Messages come in order: once the next one of ours is here, the other binding's is past.
    server.pushChange("realtime:citas-t1", 100, changeData("DELETE", 9));
    // Had the INSERT been let through, two changes could already be there at this point, so the
    // count alone proves little; seen[1] being the DELETE settles it.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }, 3s));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].eventType, u"DELETE"_s);
    EXPECT_EQ(seen[0].eventType, u"UPDATE"_s);
    EXPECT_EQ(seen[0].table, u"citas"_s);
    EXPECT_EQ(seen[0].newRecord["id"], 7);
    EXPECT_EQ(seen[0].oldRecord, (Json{{"id", 7}}));

    client.setAccessToken(u"newer-jwt"_s);
    ASSERT_TRUE(waitUntil([&] { return server.last("access_token") != nullptr; }, 3s));
    EXPECT_EQ((*server.last("access_token"))[4]["access_token"], "newer-jwt");
}

// After a dropped connection the channel joins again (with a new join ref) and says so, so its
// owner can read again what it may have missed.
TEST(Realtime, RejoinsAfterReconnectAndKeepsHeartbeating)
{
    FakeRealtime server;
    TestSupport::FakeClock clock; // the client's heartbeats, reconnects and join limits
    RealtimeClient client(server.url(), u"anon-key"_s, fast(), clock);
    int subscribed = 0;
    auto channel = client.channel(u"ventas"_s);
    channel->onPostgresChanges(u"ventas"_s, [](const RealtimeChange &) {});
    QObject::connect(channel.get(), &RealtimeChannel::subscribed, [&] { ++subscribed; });
    channel->subscribe();
    ASSERT_TRUE(waitUntil([&] { return subscribed == 1; }, 3s));
    // A copy, as the rejoin overwrites lastJoinRef.
    const Json firstRef = server.lastJoinRef;
    EXPECT_EQ(server.last("heartbeat"), nullptr);
    clock.advance(40ms); // a heartbeat is due
    ASSERT_TRUE(waitUntil([&] { return server.last("heartbeat") != nullptr; }, 3s));
    EXPECT_EQ((*server.last("heartbeat"))[2], "phoenix");

    server.dropConnection();
    // The client has to notice the drop before the clock moves, or the 10 ms could pass before its
    // pause has begun.
    ASSERT_TRUE(waitUntil([&] { return channel->state() == RealtimeChannel::State::Joining; }));
    clock.advance(10ms); // the pause before connecting again
    ASSERT_TRUE(waitUntil([&] { return subscribed == 2; }, 3s));
    EXPECT_EQ(server.joins(), 2);
    EXPECT_NE(server.lastJoinRef, firstRef);
    EXPECT_EQ(channel->state(), RealtimeChannel::State::Joined);

    channel.reset(); // removing the channel leaves it
    ASSERT_TRUE(waitUntil([&] { return server.last("phx_leave") != nullptr; }, 3s));
    EXPECT_EQ((*server.last("phx_leave"))[2], "realtime:ventas");
}

} // namespace

// A server that never answers a join must not leave the channel "joining" for good.
TEST(Realtime, AnUnansweredJoinIsLeftAndTriedAgain)
{
    FakeRealtime server;
    // The first join is swallowed and the second answered, which gives two joins but one
    // subscribed signal.
    server.unansweredJoins = 1;
    TestSupport::FakeClock clock; // the client's heartbeats, reconnects and join limits
    RealtimeOptions options = fast();
    options.heartbeat = 1h; // time moves on in leaps here, with no answer to a heartbeat between
    RealtimeClient client(server.url(), u"anon-key"_s, options, clock);
    int subscribed = 0;
    auto channel = client.channel(u"ventas-t1"_s);
    channel->onPostgresChanges(u"ventas"_s, [](const RealtimeChange &) {});
    QObject::connect(channel.get(), &RealtimeChannel::subscribed, [&] { ++subscribed; });
    channel->subscribe();

    ASSERT_TRUE(waitUntil([&] { return server.joins() == 1; }));
    clock.advance(100ms); // the join's limit
    ASSERT_TRUE(waitUntil([&] { return server.last("phx_leave") != nullptr; }));
    EXPECT_EQ(subscribed, 0);
    clock.advance(1s); // the pause before joining again
    ASSERT_TRUE(waitUntil([&] { return subscribed == 1; }, 5s));
    EXPECT_EQ(server.joins(), 2);
    // Fetched after the last wait, since frames that came in meanwhile may have moved the one
    // found before.
    const Json *leave = server.last("phx_leave");
    ASSERT_NE(leave, nullptr);
    EXPECT_NE((*leave)[0], server.lastJoinRef); // the abandoned join, not the answered one
    EXPECT_EQ(channel->state(), RealtimeChannel::State::Joined);
}
