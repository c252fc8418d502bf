/*
 * Keeps one websocket to a Phoenix-style realtime server and shares it among channels that listen
 * for table changes. Subscribing marks a channel as wanted and opens the socket if needed;
 * onConnected then joins each wanted channel, and onText hands incoming frames to the channel with
 * that topic, which checks the join reply and passes changes to its listeners. The wanted flag
 * outlives lost connections and failed joins and drives both retry timers, while the join ref
 * tells the current join's messages from older ones. Listeners must be added before subscribing,
 * since the join message lists them.
 */
#include "core/backend/realtime.h"

#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace Backend {

Q_LOGGING_CATEGORY(lcRealtime, "vendalia.backend.realtime")

namespace {

// Gives an empty string for a non-object, a missing key or a value that is not text, so callers
// can compare fields of server data without checking them first.
QString jsonText(const Core::Json &v, const char *key)
{
    if (!v.is_object())
        return {};
    const auto it = v.find(key);
    if (it == v.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get_ref<const std::string &>());
}

// Keeps null apart from empty text: onText skips its stale check for a frame whose join ref is
// null.
std::optional<QString> optText(const Core::Json &v)
{
    if (!v.is_string())
        return std::nullopt;
    return QString::fromStdString(v.get_ref<const std::string &>());
}

} // namespace

// ---- channel ----

RealtimeChannel::RealtimeChannel(RealtimeClient *client, QString name)
    : m_client(client), m_topic(u"realtime:"_s + name), m_rejoinTimer(client->m_clock.newTimer()),
      m_joinTimeout(client->m_clock.newTimer())
{
}

// m_client is null when the client died first. Otherwise forget must run in every state, or the
// client would keep a pointer to a destroyed channel.
RealtimeChannel::~RealtimeChannel()
{
    if (m_client) {
        if (m_state == State::Joined || m_state == State::Joining)
            m_client->leave(this);
        m_client->forget(this);
    }
}

// The order of calls matters: handleJoinReply pairs bindings with the server's entries by
// position. A filter on column tenant_id with value 7 is stored as "tenant_id=eq.7", and a bad
// name throws before anything is added.
RealtimeChannel &RealtimeChannel::onPostgresChanges(const QString &table, Listener listener,
                                                    std::optional<RowFilter> filter,
                                                    const QString &event)
{
    detail::checkColumn(table);
    Binding b;
    b.event = event;
    b.table = table;
    if (filter) {
        detail::checkColumn(filter->column);
        b.filter = filter->column + u"=eq."_s + filter->value.text();
    }
    b.listener = std::move(listener);
    m_bindings.push_back(std::move(b));
    return *this;
}

void RealtimeChannel::subscribe()
{
    if (m_wanted || !m_client)
        return;
    // Set before ensureConnected, which opens no socket unless some channel is wanted. When the
    // socket is not open yet, onConnected does the join.
    m_wanted = true;
    m_state = State::Joining;
    if (m_client->isConnected())
        m_client->join(this);
    else
        m_client->ensureConnected();
}

// Built anew for each join, so a rejoin carries the token and bindings of that moment.
Core::Json RealtimeChannel::joinPayload(const std::optional<QString> &token) const
{
    Core::Json changes = Core::Json::array();
    for (const Binding &b : m_bindings) {
        Core::Json entry = {{"event", b.event.toStdString()},
                            {"schema", "public"},
                            {"table", b.table.toStdString()}};
        if (!b.filter.isEmpty())
            entry["filter"] = b.filter.toStdString();
        changes.push_back(std::move(entry));
    }
    // The JSON library reads a brace list as an object when every item is a pair that starts with
    // a string, which is how these nested lists become objects.
    Core::Json payload = {{"config",
                           {{"broadcast", {{"ack", false}, {"self", false}}},
                            {"presence", {{"key", ""}, {"enabled", false}}},
                            {"postgres_changes", changes},
                            {"private", false}}}};
    if (token)
        payload["access_token"] = token->toStdString();
    return payload;
}

void RealtimeChannel::handleJoinReply(const Core::Json &payload)
{
    m_joinTimeout->stop();
    if (jsonText(payload, "status") != QLatin1String("ok")) {
        QString reason;
        if (payload.contains("response"))
            reason = jsonText(payload["response"], "reason");
        qCWarning(lcRealtime) << "join refused" << m_topic << reason;
        m_state = State::Errored;
        Q_EMIT failed(reason);
        scheduleRejoin();
        return;
    }
    const Core::Json *entries = nullptr;
    if (payload.contains("response") && payload["response"].is_object() &&
        payload["response"].contains("postgres_changes"))
        entries = &payload["response"]["postgres_changes"];
    // The server's ids are taken over by position. A binding beyond the end of the list, say the
    // third of three when two entries came, gets no id here.
    if (entries && entries->is_array()) {
        for (size_t i = 0; i < m_bindings.size() && i < entries->size(); ++i) {
            const Core::Json &e = (*entries)[i];
            Binding &b = m_bindings[i];
            // Unlike a refused join, a mismatch is not retried: leave clears m_wanted and closes
            // the channel until subscribe is called again. A missing filter reads as empty text
            // and so equals a binding without one.
            if (jsonText(e, "table") != b.table || jsonText(e, "event") != b.event ||
                jsonText(e, "filter") != b.filter) {
                m_state = State::Errored;
                Q_EMIT failed(
                    u"mismatch between server and client bindings for postgres changes"_s);
                if (m_client)
                    m_client->leave(this);
                return;
            }
            if (e.contains("id") && e["id"].is_number())
                b.serverId = e["id"].get<qint64>();
        }
    }
    m_state = State::Joined;
    // The next failure starts again from the shortest delay.
    m_rejoinAttempt = 0;
    Q_EMIT subscribed();
}

// Fields missing from the message stay empty in the change; only a payload without "data" is
// dropped.
void RealtimeChannel::handleChange(const Core::Json &payload)
{
    if (!payload.is_object() || !payload.contains("data"))
        return;
    const Core::Json &data = payload["data"];
    RealtimeChange change;
    change.schema = jsonText(data, "schema");
    change.table = jsonText(data, "table");
    change.eventType = jsonText(data, "type");
    change.commitTimestamp = jsonText(data, "commit_timestamp");
    if (data.contains("record"))
        change.newRecord = data["record"];
    if (data.contains("old_record"))
        change.oldRecord = data["old_record"];
    std::vector<qint64> ids;
    if (payload.contains("ids") && payload["ids"].is_array())
        for (const auto &id : payload["ids"])
            if (id.is_number())
                ids.push_back(id.get<qint64>());
    // Copy the listeners first: one of them may destroy this channel.
    std::vector<Listener> targets;
    // With ids [7, 9] a binding with server id 7 matches and one with 8 does not, even on the same
    // table; this is what tells apart two bindings that differ only in their filter. Without a
    // server id the table name decides.
    for (const Binding &b : m_bindings) {
        const bool idMatch = b.serverId
                                 ? std::find(ids.begin(), ids.end(), *b.serverId) != ids.end()
                                 : b.table == change.table;
        const bool eventMatch = b.event == QLatin1String("*") ||
                                b.event.compare(change.eventType, Qt::CaseInsensitive) == 0;
        if (idMatch && eventMatch && b.listener)
            targets.push_back(b.listener);
    }
    for (const Listener &l : targets)
        l(change);
}

// A wanted channel goes back to Joining because onConnected will join it again. The rejoin timer
// must stop, or it could fire after the reconnect and join a second time.
void RealtimeChannel::markDisconnected()
{
    if (m_wanted)
        m_state = State::Joining;
    m_rejoinTimer->stop();
    m_joinTimeout->stop();
}

// Without an answer to its join the channel would stay "joining" for good and its owner would never
// hear of changes: leave that join (a late answer to it is then ignored) and try again later.
void RealtimeChannel::joinTimedOut()
{
    // Neither leave nor a phx_error stops this timer, so it may fire when the channel is no longer
    // waiting for an answer.
    if (m_state != State::Joining || !m_wanted || !m_client || !m_client->isConnected())
        return;
    qCWarning(lcRealtime) << "join not answered in time" << m_topic;
    // Pushed directly because leave() would also clear m_wanted and so end the retries.
    m_client->push(m_topic, u"phx_leave"_s, Core::Json::object(), m_joinRef);
    m_state = State::Errored;
    scheduleRejoin();
}

// Waits 1, 2, 5 and then 10 seconds for each further attempt, until a successful join resets the
// count.
void RealtimeChannel::scheduleRejoin()
{
    static const int delaysMs[] = {1000, 2000, 5000, 10000};
    const int delay = delaysMs[std::min(m_rejoinAttempt, 3)];
    ++m_rejoinAttempt;
    m_rejoinTimer->start(std::chrono::milliseconds(delay), [this] {
        // Checked when the timer fires, as the channel may have been left meanwhile. Without a
        // connection nothing is lost: onConnected joins every wanted channel.
        if (m_wanted && m_client && m_client->isConnected())
            m_client->join(this);
    });
}

// ---- client ----

RealtimeClient::RealtimeClient(QUrl websocketUrl, QString apiKey, RealtimeOptions options,
                               const Core::Clock &clock, QObject *parent)
    : QObject(parent), m_url(std::move(websocketUrl)), m_apiKey(std::move(apiKey)),
      m_options(std::move(options)), m_clock(clock), m_heartbeat(clock.newTimer()),
      m_reconnect(clock.newTimer())
{
}

// Channels may outlive the client, so their back pointers are cleared. The signals are cut before
// abort, which could otherwise call onDisconnected on an object being destroyed.
RealtimeClient::~RealtimeClient()
{
    for (RealtimeChannel *c : m_channels)
        c->m_client = nullptr;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

// The caller owns the channel; the client holds a plain pointer that the channel's destructor
// removes through forget.
std::unique_ptr<RealtimeChannel> RealtimeClient::channel(const QString &name)
{
    std::unique_ptr<RealtimeChannel> c(new RealtimeChannel(this, name));
    m_channels.push_back(c.get());
    return c;
}

// While disconnected the token is only stored, and the next join sends it. Joined channels get it
// at once, or the API key when there is no token.
void RealtimeClient::setAccessToken(std::optional<QString> token)
{
    m_token = std::move(token);
    if (!isConnected())
        return;
    for (RealtimeChannel *c : m_channels)
        if (c->m_state == RealtimeChannel::State::Joined)
            push(c->m_topic, u"access_token"_s,
                 Core::Json{{"access_token", m_token.value_or(m_apiKey).toStdString()}},
                 c->m_joinRef);
}

bool RealtimeClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RealtimeClient::ensureConnected()
{
    // m_connecting bars a second open while the handshake is still running.
    if (isConnected() || m_connecting)
        return;
    const bool anyWanted =
        std::any_of(m_channels.begin(), m_channels.end(), [](auto *c) { return c->m_wanted; });
    if (!anyWanted)
        return;
    // The socket object is reused for reconnects, so its signals are connected just once.
    if (!m_socket) {
        m_socket = std::make_unique<QWebSocket>();
        connect(m_socket.get(), &QWebSocket::connected, this, &RealtimeClient::onConnected);
        connect(m_socket.get(), &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
        connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
    }
    QUrl url = m_url;
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is: "a+b" must go out as
    // "a%2Bb". setQuery below replaces any query the base URL had.
    query.addQueryItem(u"apikey"_s, QString::fromUtf8(QUrl::toPercentEncoding(m_apiKey)));
    query.addQueryItem(u"vsn"_s, u"2.0.0"_s);
    url.setQuery(query);
    m_connecting = true;
    m_socket->open(url);
}

// A new connection knows no earlier joins, so each wanted channel joins afresh. The heartbeat ref
// is cleared because an answer to the old connection's heartbeat can no longer come.
void RealtimeClient::onConnected()
{
    m_connecting = false;
    m_reconnectAttempt = 0;
    m_pendingHeartbeat.clear();
    armHeartbeat();
    for (RealtimeChannel *c : m_channels)
        if (c->m_wanted)
            join(c);
}

void RealtimeClient::onDisconnected()
{
    m_connecting = false;
    m_heartbeat->stop();
    m_pendingHeartbeat.clear();
    bool anyWanted = false;
    for (RealtimeChannel *c : m_channels) {
        c->markDisconnected();
        anyWanted = anyWanted || c->m_wanted;
    }
    if (!anyWanted)
        return;
    const auto &delays = m_options.reconnectDelays;
    // The last delay repeats: with three entries, attempt index 5 uses entry 2. The empty case
    // comes first because size() - 1 would wrap around there.
    const auto delay = delays.empty()
                           ? std::chrono::milliseconds(1000)
                           : delays[std::min<size_t>(m_reconnectAttempt, delays.size() - 1)];
    ++m_reconnectAttempt;
    m_reconnect->start(delay, [this] { ensureConnected(); });
}

QString RealtimeClient::nextRef()
{
    return QString::number(++m_ref);
}

// Sends nothing and queues nothing while disconnected. The frame's order is join ref (null outside
// a channel), ref, topic, event, payload, the same five places onText reads.
void RealtimeClient::push(const QString &topic, const QString &event, const Core::Json &payload,
                          const std::optional<QString> &joinRef, QString ref)
{
    if (!isConnected())
        return;
    if (ref.isEmpty())
        ref = nextRef();
    Core::Json frame = Core::Json::array();
    frame.push_back(joinRef ? Core::Json(joinRef->toStdString()) : Core::Json());
    frame.push_back(ref.toStdString());
    frame.push_back(topic.toStdString());
    frame.push_back(event.toStdString());
    frame.push_back(payload);
    m_socket->sendTextMessage(Core::dumpJson(frame));
}

// One new ref serves as both join ref and message ref. With ref 5 the frame starts "5", "5"; the
// reply must carry 5 to be accepted, and messages with an older join ref turn stale.
void RealtimeClient::join(RealtimeChannel *channel)
{
    const QString ref = nextRef();
    channel->m_joinRef = ref;
    channel->m_state = RealtimeChannel::State::Joining;
    push(channel->m_topic, u"phx_join"_s, channel->joinPayload(m_token), ref, ref);
    channel->m_joinTimeout->start(m_options.joinTimeout, [channel] { channel->joinTimedOut(); });
}

// Clearing m_wanted also disarms a pending rejoin or join timeout, since both check it when they
// fire. The socket stays open here.
void RealtimeClient::leave(RealtimeChannel *channel)
{
    if (isConnected() && !channel->m_joinRef.isEmpty())
        push(channel->m_topic, u"phx_leave"_s, Core::Json::object(), channel->m_joinRef);
    channel->m_wanted = false;
    channel->m_state = RealtimeChannel::State::Closed;
}

// The check is put off to the event loop, so a channel replaced by a newly subscribed one in the
// same turn does not cost the connection.
void RealtimeClient::forget(RealtimeChannel *channel)
{
    std::erase(m_channels, channel);
    // Leave the socket open a moment longer is not needed: with no channel left there is nothing to
    // hear.
    QTimer::singleShot(0, this, &RealtimeClient::maybeDisconnect);
}

// A reconnect pending on an unconnected socket may stay armed: ensureConnected does nothing when
// no channel is wanted.
void RealtimeClient::maybeDisconnect()
{
    const bool anyWanted =
        std::any_of(m_channels.begin(), m_channels.end(), [](auto *c) { return c->m_wanted; });
    if (!anyWanted && m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_reconnect->stop();
        m_socket->close();
    }
}

// Every heartbeat interval while connected (the next one is set before this one runs, and a
// disconnection stops it).
void RealtimeClient::armHeartbeat()
{
    m_heartbeat->start(m_options.heartbeat, [this] {
        armHeartbeat();
        onHeartbeat();
    });
}

// Each beat first judges the one before it, so a dead connection is noticed within about two
// intervals. Closing the socket leads to onDisconnected, which plans the reconnect.
void RealtimeClient::onHeartbeat()
{
    if (!m_pendingHeartbeat.isEmpty()) {
        // The last heartbeat got no answer: the connection is dead even if the socket does not know
        // yet.
        qCInfo(lcRealtime) << "heartbeat timeout; reconnecting";
        m_pendingHeartbeat.clear();
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, u"heartbeat timeout"_s);
        return;
    }
    // Kept until onText sees a reply with this very ref.
    m_pendingHeartbeat = nextRef();
    push(u"phoenix"_s, u"heartbeat"_s, Core::Json::object(), std::nullopt, m_pendingHeartbeat);
}

void RealtimeClient::onText(const QString &text)
{
    const std::optional<Core::Json> frame = Core::parseJson(text);
    if (!frame || !frame->is_array() || frame->size() < 5)
        return;
    const std::optional<QString> joinRef = optText((*frame)[0]);
    const std::optional<QString> ref = optText((*frame)[1]);
    const QString topic = optText((*frame)[2]).value_or(QString());
    const QString event = optText((*frame)[3]).value_or(QString());
    const Core::Json &payload = (*frame)[4];

    if (topic == QLatin1String("phoenix")) {
        if (event == QLatin1String("phx_reply") && ref && *ref == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    // Works on a copy, since a listener may also create channels and so change m_channels during
    // the loop.
    std::vector<QPointer<RealtimeChannel>> channels(m_channels.begin(), m_channels.end());
    for (const QPointer<RealtimeChannel> &c : channels) {
        if (!c || c->m_topic != topic)
            continue;
        // Messages of an earlier join of this channel are stale.
        if (joinRef && *joinRef != c->m_joinRef)
            continue;
        if (event == QLatin1String("phx_reply")) {
            // Replies to token updates carry the same join ref but a ref of their own, so they are
            // not taken for the answer to the join.
            if (ref && *ref == c->m_joinRef && c->m_state == RealtimeChannel::State::Joining)
                c->handleJoinReply(payload);
        } else if (event == QLatin1String("postgres_changes")) {
            c->handleChange(payload); // a listener may destroy channels; the QPointers notice
        } else if (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")) {
            // A channel that was left on purpose is no longer wanted, so the server's closing
            // message does not bring it back.
            if (c->m_wanted) {
                c->m_state = RealtimeChannel::State::Errored;
                c->scheduleRejoin();
            }
        } else if (event == QLatin1String("system") &&
                   jsonText(payload, "status") == QLatin1String("error")) {
            qCWarning(lcRealtime) << "channel" << topic << jsonText(payload, "message");
        }
    }
}

} // namespace Backend
