/*
 * Feeds websocket clients with row changes from PostgreSQL and with broadcasts they send one
 * another. One libpq connection listens for notifications; each is matched against the bindings of
 * the joined channels, then a worker pool checks, once per distinct caller, whether that caller
 * may see the row. Approved events are queued back to this object's thread, where the client map
 * and the sockets are used; the workers touch neither. A connection passes acceptUpgrade as an
 * HTTP request, adopt registers the finished socket, and onText then handles its frames, with a
 * join needed before a topic can be used. Two timers reconnect a lost listener and probe a silent
 * one.
 */
#include "realtime/realtimeservice.h"
#include "gateway/jsontext.h"

#include "pg/workerpool.h"
#include "plan/planner.h"
#include "plan/restquery.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>

Q_LOGGING_CATEGORY(lcRealtime, "standin.realtime", QtInfoMsg)

namespace StandIn {

namespace {

// Gives the text form that filters are compared in: a string without its quotes, a number or
// boolean as JSON writes it (5, true), and null as the word null, so a filter eq.null matches a
// null column.
QString valueText(const Json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_null())
        return QStringLiteral("null");
    return QString::fromStdString(v.dump());
}

// Postgres type names as the change feed reports them.
QString shortType(const QString &formatted)
{
    // The array suffix is taken off before the lookup and comes back as a leading underscore:
    // "integer[]" becomes "integer", then "int4", then "_int4". A name that is not listed, such as
    // "uuid", passes unchanged.
    static const std::pair<const char *, const char *> names[] = {
        {"timestamp with time zone", "timestamptz"},
        {"timestamp without time zone", "timestamp"},
        {"integer", "int4"},
        {"bigint", "int8"},
        {"smallint", "int2"},
        {"boolean", "bool"},
        {"double precision", "float8"},
        {"real", "float4"},
        {"character varying", "varchar"},
        {"time without time zone", "time"}};
    QString t = formatted;
    const bool array = t.endsWith(QStringLiteral("[]"));
    if (array)
        t.chop(2);
    for (const auto &[k, v] : names)
        if (t == QLatin1String(k))
            t = QString::fromLatin1(v);
    return array ? u'_' + t : t;
}

// What one socket may hold: channels, bindings per channel, size of one incoming message.
constexpr size_t kMaxChannels = 20;
constexpr size_t kMaxBindings = 16;
// 65,536 bytes; adopt sets it both for a single frame and for a whole message.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

// The change feed's reconnection: the first try at once, then pauses that double up to a limit,
// so a database that is back after a restart is heard again within a few tens of milliseconds.
constexpr int kFirstRetryMs = 25;
// With the first pause of 25 ms, failed attempts are followed by pauses of 25, 50, 100, 200 and
// again 200 ms.
constexpr int kLongestRetryMs = 200;
// How often an idle change feed asks the database whether it is still there: a connection that
// died without a word (no end of stream reached us) would otherwise never be noticed.
constexpr int kFeedCheckMs = 5000;
// Sent once on connecting and again by each check, since repeating a LISTEN on the same channel
// has no further effect.
constexpr const char *kListen = "LISTEN realtime_changes";

// Tables whose rows only managers may read (change events follow the same rule).
bool managersOnly(const QString &table)
{
    // Asked for deletes only. For inserts and updates the row is selected as the caller, and the
    // database's own rules decide.
    return table == QStringLiteral("gastos_mensuales") || table == QStringLiteral("gastos_dia") ||
           table == QStringLiteral("compras_insumos");
}

} // namespace

// Splits at the first '=' and then at the first '.', so the value may hold more of either:
// "price=gte.10.5" gives column price, operator gte and value 10.5. On false the binding may
// already be partly filled, so the caller must discard it, as join does.
bool parseChangeFilter(const QString &text, ChangeBinding &b)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        return false;
    const QString column = text.left(eq);
    const QString rest = text.mid(eq + 1);
    const qsizetype dot = rest.indexOf(u'.');
    if (dot <= 0)
        return false;
    const QString op = rest.left(dot);
    const QString value = rest.mid(dot + 1);
    static const QStringList ops = {u"eq"_qs, u"neq"_qs, u"lt"_qs, u"lte"_qs,
                                    u"gt"_qs, u"gte"_qs, u"in"_qs};
    if (!ops.contains(op))
        return false;
    // Letters, digits and underscores are the only characters a column name may have here.
    for (const QChar ch : column)
        if (!(ch.isLetterOrNumber() || ch == u'_'))
            return false;
    b.filterColumn = column;
    b.filterOp = op;
    if (op == QStringLiteral("in")) {
        // A list must stand in parentheses, and an item loses one pair of surrounding quotes:
        // in.(a,"b") gives a and b. More than 100 items are refused, which bounds the work per
        // change in rowMatches.
        if (!value.startsWith(u'(') || !value.endsWith(u')'))
            return false;
        for (const QString &item : value.mid(1, value.size() - 2).split(u','))
            b.filterValues << (item.startsWith(u'"') && item.endsWith(u'"') && item.size() >= 2
                                   ? item.mid(1, item.size() - 2)
                                   : item);
        if (b.filterValues.size() > 100)
            return false;
    } else {
        b.filterValues << value;
    }
    return true;
}

// Decides whether a changed row passes the binding's filter. Without a filter each row passes.
bool rowMatches(const ChangeBinding &b, const Json &row)
{
    if (b.filterColumn.isEmpty())
        return true;
    // A row that does not carry the column cannot be judged and counts as a match; whether the
    // caller may see it is still checked later, on the worker.
    if (!row.is_object() || !row.contains(b.filterColumn.toStdString()))
        return true;
    const QString actual = valueText(row[b.filterColumn.toStdString()]);
    if (b.filterOp == QStringLiteral("eq"))
        return actual == b.filterValues.value(0);
    if (b.filterOp == QStringLiteral("neq"))
        return actual != b.filterValues.value(0);
    if (b.filterOp == QStringLiteral("in"))
        return b.filterValues.contains(actual);
    bool okA = false, okB = false;
    // Ordering is numeric when both sides parse as numbers and textual otherwise. For 9 and 10 the
    // numbers give 9 < 10, while as text "9" would come after "10". ISO timestamps of one format
    // and offset order correctly as text.
    const double x = actual.toDouble(&okA), y = b.filterValues.value(0).toDouble(&okB);
    const int cmp = okA && okB ? (x < y   ? -1
                                  : x > y ? 1
                                          : 0)
                               : QString::compare(actual, b.filterValues.value(0));
    if (b.filterOp == QStringLiteral("lt"))
        return cmp < 0;
    if (b.filterOp == QStringLiteral("lte"))
        return cmp <= 0;
    if (b.filterOp == QStringLiteral("gt"))
        return cmp > 0;
    // parseChangeFilter admits seven operators and six are handled above, so this is gte.
    return cmp >= 0;
}

// Members are initialized in the order of their declaration in the class, so m_pool has to be
// declared before m_conninfo: it copies the connection string that m_conninfo then moves from. The
// pool gets at least one worker whatever the setting says.
RealtimeService::RealtimeService(Context &context, QString conninfo, int checkWorkers,
                                 QObject *parent)
    : QObject(parent), m_ctx(context),
      m_pool(std::make_unique<WorkerPool>(conninfo.toStdString(), std::max(1, checkWorkers),
                                          std::max(1, checkWorkers))),
      m_conninfo(std::move(conninfo))
{
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &RealtimeService::connectListener);
    m_feedCheck = new QTimer(this);
    m_feedCheck->setInterval(kFeedCheckMs);
    connect(m_feedCheck, &QTimer::timeout, this, &RealtimeService::checkListener);
}

// Each socket is disconnected from this object before abort, because abort emits disconnected and
// the handler from adopt would erase the entry from m_clients in the middle of the loop.
RealtimeService::~RealtimeService()
{
    for (auto &[id, client] : m_clients) {
        client->socket->disconnect(this);
        client->socket->abort();
        delete client->socket;
    }
    m_clients.clear();
    // Deliveries that a worker has already queued for this object are dropped by Qt along with the
    // object.
    m_pool->stop();
    delete m_notifier;
    if (m_listen)
        PQfinish(m_listen);
}

// Further calls do nothing, so a second call cannot tear down a working listener.
void RealtimeService::start()
{
    if (m_started)
        return;
    m_started = true;
    connectListener();
}

// Makes the listening connection from scratch, on start and on each retry. The notifier goes
// before PQfinish, since it watches the socket that PQfinish closes.
void RealtimeService::connectListener()
{
    m_feedCheck->stop();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_listen)
        PQfinish(m_listen);
    // named, so the database's activity view tells the change feed from the other connections
    const char *keys[] = {"dbname", "application_name", nullptr};
    const QByteArray conninfo = m_conninfo.toUtf8();
    const char *values[] = {conninfo.constData(), "standin realtime", nullptr};
    // The last argument lets libpq expand dbname as a full connection string. application_name
    // stands after it in the list and so overrides one given inside that string.
    m_listen = PQconnectdbParams(keys, values, 1);
    bool listening = PQstatus(m_listen) == CONNECTION_OK;
    if (listening) {
        PGresult *r = PQexec(m_listen, kListen);
        listening = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!listening) {
        // a database still starting (or refusing) is asked again after a growing pause
        m_retryMs = m_retryMs == 0 ? kFirstRetryMs : std::min(m_retryMs * 2, kLongestRetryMs);
        m_retry->start(m_retryMs);
        return;
    }
    // A success resets the backoff, so the next loss starts again at the shortest pause. A check
    // left unanswered on the old connection must not count against this one.
    m_retryMs = 0;
    m_checkPending = false;
    // From here on the connection is driven by the event loop, and sending the check must not
    // block it. The LISTEN above ran before this, while waiting for its result was still wanted.
    PQsetnonblocking(m_listen, 1);
    m_notifier = new QSocketNotifier(PQsocket(m_listen), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RealtimeService::readNotifications);
    m_feedCheck->start();
}

// The notifier is only switched off here, as this may run inside its own activated signal, where
// deleting it would pull the sender away. connectListener deletes it later, from the timer.
void RealtimeService::listenerLost()
{
    qCWarning(lcRealtime) << "change feed connection lost; reconnecting";
    m_feedCheck->stop();
    if (m_notifier)
        m_notifier->setEnabled(false);
    // at once: the database may be back already
    m_retryMs = 0;
    m_retry->start(0);
}

void RealtimeService::readNotifications()
{
    // PQconsumeInput takes in what has arrived on the socket; the calls below only work on libpq's
    // buffer. A connection closed by the server shows up here as a failure.
    if (!PQconsumeInput(m_listen) || PQstatus(m_listen) != CONNECTION_OK) {
        listenerLost();
        return;
    }
    // Collects the answer to the check. Only a null from PQgetResult ends a command, and libpq
    // accepts no new query before that, so the flag stays set until the null is seen. PQisBusy
    // keeps PQgetResult from blocking on a partial answer.
    while (m_checkPending && !PQisBusy(m_listen)) {
        PGresult *r = PQgetResult(m_listen);
        if (!r) {
            m_checkPending = false;
            break;
        }
        PQclear(r);
    }
    // Runs after each read, since notifications may arrive together with the check's answer.
    drainNotifications();
}

void RealtimeService::drainNotifications()
{
    while (PGnotify *n = PQnotifies(m_listen)) {
        // The payload is copied before PQfreemem, because n->extra lies in the memory being freed.
        const QByteArray payload(n->extra);
        PQfreemem(n);
        dispatchChange(payload);
    }
}

void RealtimeService::checkListener()
{
    // While a retry is scheduled the connection is already known to be lost, and another loss
    // report would only restart the timer.
    if (!m_listen || m_retry->isActive())
        return;
    // Listening again changes nothing and is answered at once by a live server; no answer by the
    // next check means the connection is gone. The answer arrives through readNotifications,
    // never blocking here.
    if (m_checkPending || !PQsendQuery(m_listen, kListen) || PQflush(m_listen) < 0) {
        listenerLost();
        return;
    }
    // A check sent at one tick and still unanswered at the next, 5,000 ms later, makes that next
    // tick report the loss. readNotifications clears the flag in time on a live connection.
    m_checkPending = true;
}

// Judges the upgrade request while it is still plain HTTP, so a refusal can be written as an
// ordinary JSON response. True means the handshake may go ahead; nothing is registered until
// adopt.
bool RealtimeService::acceptUpgrade(const HttpRequest &r, const QPointer<QTcpSocket> &socket)
{
    auto refuse = [&](int status, const char *message) {
        HttpResponse resp = HttpResponse::json(status, toBytes(Json{{"error", message}}));
        resp.setHeader("Connection", "close");
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(serialize(resp));
        return false;
    };
    if (r.path != QStringLiteral("/realtime/v1/websocket"))
        return refuse(404, "Not found");
    HttpRequest copy = r;
    if (copy.header("apikey").isEmpty() && !copy.header("x-api-key").isEmpty())
        copy.headers["apikey"] = copy.header("x-api-key");
    // Only the API key decides at this point. A user's token comes later, in the join payload or
    // in an access_token event.
    copy.headers.erase("authorization");
    const CallerResult who = m_ctx.resolveCaller(copy, true);
    if (who.failure == CallerFailure::NoApiKey)
        return refuse(401, "API key is missing");
    if (who.failure == CallerFailure::BadApiKey || who.failure == CallerFailure::Malformed ||
        who.failure == CallerFailure::BadSignature)
        return refuse(401, "The token provided is not a valid JWT");
    if (who.failure == CallerFailure::Expired)
        return refuse(401, "Token has expired");
    return true;
}

// Takes ownership of an open socket and makes it a client with its own id.
void RealtimeService::adopt(std::unique_ptr<QWebSocket> owned)
{
    QWebSocket *socket = owned.release();
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    auto client = std::make_unique<Client>();
    client->id = m_nextClient++;
    client->socket = socket;
    // The protocol version comes from the URL: vsn=2.0.0 selects array frames, and anything else
    // the object form.
    const QUrlQuery query(socket->requestUrl());
    client->v2 = query.queryItemValue(QStringLiteral("vsn")) == QStringLiteral("2.0.0");
    // The upgrade request is not at hand here, so what resolveCaller needs is put together again
    // from the socket's URL and headers. The caller found becomes the default for channels that
    // join without a token.
    HttpRequest fake;
    fake.query = decodeQuery(socket->requestUrl().query(QUrl::FullyEncoded).toUtf8());
    const QByteArray headerKey = socket->request().rawHeader("apikey");
    if (!headerKey.isEmpty())
        fake.headers["apikey"] = headerKey;
    client->caller = m_ctx.resolveCaller(fake, true).caller;
    const quint64 id = client->id;
    // The handlers capture the id, not the client, and look it up on each call, so a late signal
    // for a removed client does nothing.
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, id](const QString &t) { onText(id, t); });
    connect(socket, &QWebSocket::disconnected, this, [this, id] {
        auto it = m_clients.find(id);
        if (it == m_clients.end())
            return;
        // This runs inside the socket's own signal, so the socket is deleted later from the event
        // loop and not at once.
        it->second->socket->deleteLater();
        m_clients.erase(it);
    });
    m_clients.emplace(id, std::move(client));
}

void RealtimeService::dropAll()
{
    // The sockets are collected first because abort emits disconnected, whose handler erases the
    // client from m_clients and would invalidate the loop's iterator.
    std::vector<QWebSocket *> sockets;
    for (auto &[id, c] : m_clients)
        sockets.push_back(c->socket);
    for (QWebSocket *s : sockets)
        s->abort();
}

// Writes one frame in the form the client's version expects: version 2 as a five-element array
// with joinRef first, the older one as an object, which has no place for joinRef.
void RealtimeService::send(Client &client, const Json &joinRef, const Json &ref,
                           const QString &topic, const QString &event, const Json &payload)
{
    Json frame;
    if (client.v2)
        frame = Json::array({joinRef, ref, topic.toStdString(), event.toStdString(), payload});
    else
        frame = {{"topic", topic.toStdString()},
                 {"event", event.toStdString()},
                 {"payload", payload},
                 {"ref", ref}};
    client.socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void RealtimeService::reply(Client &client, const Json &joinRef, const Json &ref,
                            const QString &topic, const QString &status, const Json &response)
{
    send(client, joinRef, ref, topic, QStringLiteral("phx_reply"),
         {{"status", status.toStdString()}, {"response", response}});
}

// Reads a frame of either form into the same five variables, whatever version the client
// announced, and handles it by topic and event. A frame that is neither a five-element array nor
// an object is dropped without an answer.
void RealtimeService::onText(quint64 clientId, const QString &text)
{
    auto it = m_clients.find(clientId);
    if (it == m_clients.end())
        return;
    Client &client = *it->second;
    const Json frame = parseClientJson(text.toStdString());
    Json joinRef = nullptr, ref = nullptr, payload = Json::object();
    QString topic, event;
    if (frame.is_array() && frame.size() == 5) {
        joinRef = frame[0];
        ref = frame[1];
        topic =
            frame[2].is_string() ? QString::fromStdString(frame[2].get<std::string>()) : QString();
        event =
            frame[3].is_string() ? QString::fromStdString(frame[3].get<std::string>()) : QString();
        payload = frame[4];
    } else if (frame.is_object()) {
        joinRef = frame.value("join_ref", Json(nullptr));
        ref = frame.value("ref", Json(nullptr));
        topic = jsonString(frame, "topic");
        event = jsonString(frame, "event");
        payload = frame.value("payload", Json::object());
    } else {
        return;
    }
    // Heartbeats come on a topic of their own that is never joined, so they are answered before
    // the channel lookup.
    if (topic == QStringLiteral("phoenix")) {
        if (event == QStringLiteral("heartbeat"))
            reply(client, nullptr, ref, topic, QStringLiteral("ok"), Json::object());
        return;
    }
    // A join also comes before the lookup, since its channel need not exist yet. The events below
    // require one.
    if (event == QStringLiteral("phx_join")) {
        join(client, joinRef, ref, topic, payload);
        return;
    }
    auto ch = client.channels.find(topic);
    if (ch == client.channels.end()) {
        reply(client, joinRef, ref, topic, QStringLiteral("error"),
              {{"reason", "unmatched topic"}});
        return;
    }
    if (event == QStringLiteral("phx_leave")) {
        // Copied because erase destroys the channel, while the phx_close after the reply still
        // needs its joinRef.
        const QString joined = ch->second.joinRef;
        client.channels.erase(ch);
        reply(client, joinRef, ref, topic, QStringLiteral("ok"), Json::object());
        send(client, joined.toStdString(), joined.toStdString(), topic, QStringLiteral("phx_close"),
             Json::object());
        return;
    }
    if (event == QStringLiteral("access_token")) {
        const CallerResult who =
            m_ctx.callerFromToken(jsonString(payload, "access_token").toUtf8());
        // A renewed token replaces the caller of this channel alone. A bad one leaves the former
        // caller in place and is reported as a system message, so the channel stays joined.
        if (who.failure == CallerFailure::None) {
            ch->second.caller = who.caller;
        } else {
            send(client, ch->second.joinRef.toStdString(), nullptr, topic, QStringLiteral("system"),
                 {{"extension", "postgres_changes"},
                  {"status", "error"},
                  {"message", who.message.toStdString()},
                  {"channel", topic.mid(9).toStdString()}});
        }
        return;
    }
    if (event == QStringLiteral("broadcast")) {
        // Goes to the other clients joined to the same topic, and back to the sender only if its
        // join asked for self. Without ack the sender gets no reply.
        const Json message = payload;
        for (auto &[id, other] : m_clients) {
            auto oc = other->channels.find(topic);
            if (oc == other->channels.end() ||
                (other.get() == &client && !ch->second.broadcastSelf))
                continue;
            send(*other, nullptr, nullptr, topic, QStringLiteral("broadcast"), message);
        }
        if (ch->second.broadcastAck)
            reply(client, joinRef, ref, topic, QStringLiteral("ok"), Json::object());
        return;
    }
    // Other events on a joined topic are simply acknowledged.
    reply(client, joinRef, ref, topic, QStringLiteral("ok"), Json::object());
}

// Builds the channel in a local variable and stores it only after the last check, so a refused
// join leaves an earlier channel on the same topic as it was.
void RealtimeService::join(Client &client, const Json &joinRef, const Json &ref,
                           const QString &topic, const Json &payload)
{
    Channel ch;
    ch.topic = topic;
    // Clients that send no join_ref are identified by the ref of the join itself. deliver compares
    // this value to tell one join of a topic from the next.
    ch.joinRef =
        joinRef.is_string()
            ? QString::fromStdString(joinRef.get<std::string>())
            : (ref.is_string() ? QString::fromStdString(ref.get<std::string>()) : QString());
    ch.caller = client.caller;
    if (!topic.startsWith(QStringLiteral("realtime:"))) {
        reply(client, joinRef, ref, topic, QStringLiteral("error"), {{"reason", "Invalid topic"}});
        return;
    }
    // Joining a topic already held replaces its channel and adds none, so it is allowed at the
    // limit too: with 20 channels a rejoin passes and a new topic is refused.
    if (client.channels.size() >= kMaxChannels && !client.channels.count(topic)) {
        reply(client, joinRef, ref, topic, QStringLiteral("error"),
              {{"reason", "Too many channels"}});
        return;
    }
    // A token in the payload sets the caller for this channel; without one the caller found in
    // adopt applies.
    const QString token = jsonString(payload, "access_token");
    if (!token.isEmpty()) {
        const CallerResult who = m_ctx.callerFromToken(token.toUtf8());
        if (who.failure != CallerFailure::None) {
            QString reason = who.failure == CallerFailure::Expired
                                 ? QStringLiteral("Token has expired")
                                 : QStringLiteral("The token provided is not a valid JWT");
            reply(client, joinRef, ref, topic, QStringLiteral("error"),
                  {{"reason", reason.toStdString()}});
            return;
        }
        ch.caller = who.caller;
    }
    const Json config =
        payload.is_object() ? payload.value("config", Json::object()) : Json::object();
    if (config.contains("broadcast") && config["broadcast"].is_object()) {
        ch.broadcastSelf = config["broadcast"].value("self", false);
        ch.broadcastAck = config["broadcast"].value("ack", false);
    }
    Json echoed = Json::array();
    if (config.contains("postgres_changes") && config["postgres_changes"].is_array() &&
        !config["postgres_changes"].empty()) {
        // Only a non-empty list of table changes needs a signed-in user; an anonymous caller can
        // still join for broadcasts.
        if (ch.caller.role == QStringLiteral("anon")) {
            reply(client, joinRef, ref, topic, QStringLiteral("error"),
                  {{"reason", "Table changes need a signed-in user's access token"}});
            return;
        }
        if (config["postgres_changes"].size() > kMaxBindings) {
            reply(client, joinRef, ref, topic, QStringLiteral("error"),
                  {{"reason", "Too many postgres_changes bindings"}});
            return;
        }
        for (const Json &entry : config["postgres_changes"]) {
            ChangeBinding b;
            b.requested = entry;
            b.event = jsonString(entry, "event");
            b.schema = jsonString(entry, "schema");
            b.table = jsonString(entry, "table");
            const QString filter = jsonString(entry, "filter");
            static const QStringList events = {u"*"_qs, u"INSERT"_qs, u"UPDATE"_qs, u"DELETE"_qs};
            // The event is accepted in any letter case, and dispatchChange raises it to upper case
            // again when matching. One invalid entry refuses the whole join.
            if (!events.contains(b.event.toUpper()) || (b.schema != QStringLiteral("public")) ||
                (!filter.isEmpty() && !parseChangeFilter(filter, b))) {
                reply(client, joinRef, ref, topic, QStringLiteral("error"),
                      {{"reason", "Invalid postgres_changes binding"}});
                return;
            }
            // bounded gives 0 to 99,999,998, so ids run from 1 to 99,999,999. The id goes back to
            // the client beside its own entry, and deliver later names the matching bindings by
            // it.
            b.id = 1 + QRandomGenerator::global()->bounded(99999999);
            Json out = entry;
            out["id"] = b.id;
            echoed.push_back(out);
            ch.bindings.push_back(std::move(b));
        }
    }
    // Replaces an earlier channel of this topic together with its bindings.
    client.channels[topic] = ch;
    reply(client, joinRef, ref, topic, QStringLiteral("ok"), {{"postgres_changes", echoed}});
    if (!ch.bindings.empty())
        send(client, ch.joinRef.toStdString(), nullptr, topic, QStringLiteral("system"),
             {{"extension", "postgres_changes"},
              {"status", "ok"},
              {"message", "Subscribed to PostgreSQL"},
              {"channel", topic.mid(9).toStdString()}});
}

// Works in two stages: here the change is matched against the bindings in memory, and only if
// something matches is a job posted to ask the database who may see it. Payloads that are not a
// JSON object are ignored.
void RealtimeService::dispatchChange(const QByteArray &raw)
{
    const Json change = Json::parse(raw.toStdString(), nullptr, false);
    if (!change.is_object())
        return;
    const QString table = jsonString(change, "table");
    const QString type = jsonString(change, "type");
    const Json record = change.value("record", Json(nullptr));
    const Json oldRecord = change.value("old_record", Json(nullptr));
    // A delete has no new row, so filters, tenant and id are taken from the old one.
    const Json &row = type == QStringLiteral("DELETE") ? oldRecord : record;
    QString tenant = jsonString(change, "tenant_id");
    if (tenant.isEmpty())
        tenant = jsonString(row, "tenant_id");
    const QString rowId = row.is_object() && row.contains("id") ? valueText(row["id"]) : QString();

    // A copy of what the worker needs from a channel. The channel may be changed or erased on this
    // thread while the job runs, so the job holds no reference into m_clients.
    struct Candidate
    {
        quint64 client;
        QString topic;
        QString joinRef;
        Caller caller;
        std::vector<qint64> ids;
    };
    auto candidates = std::make_shared<std::vector<Candidate>>();
    const qint64 now = m_ctx.now();
    for (auto &[id, client] : m_clients) {
        // The loop has no step of its own because an expired channel is erased inside it; erase
        // returns the next position, and the other path advances at the end.
        for (auto chIt = client->channels.begin(); chIt != client->channels.end();) {
            Channel &ch = chIt->second;
            std::vector<qint64> ids;
            for (const ChangeBinding &b : ch.bindings) {
                // A binding without a table matches changes of any table in its schema.
                if ((b.event != QStringLiteral("*") && b.event.toUpper() != type) ||
                    b.schema != jsonString(change, "schema") ||
                    (!b.table.isEmpty() && b.table != table) || !rowMatches(b, row))
                    continue;
                ids.push_back(b.id);
            }
            // Expiry is looked at only when a binding matched, so an expired channel without
            // matching changes stays joined. An exp equal to now still passes; a caller without a
            // numeric exp is not closed here.
            if (!ids.empty() && ch.caller.claims.contains("exp") &&
                ch.caller.claims["exp"].is_number() &&
                ch.caller.claims["exp"].get<double>() < double(now)) {
                send(*client, ch.joinRef.toStdString(), nullptr, ch.topic, QStringLiteral("system"),
                     {{"extension", "postgres_changes"},
                      {"status", "error"},
                      {"message", "Token has expired"},
                      {"channel", ch.topic.mid(9).toStdString()}});
                send(*client, ch.joinRef.toStdString(), ch.joinRef.toStdString(), ch.topic,
                     QStringLiteral("phx_close"), Json::object());
                chIt = client->channels.erase(chIt);
                continue;
            }
            if (!ids.empty())
                candidates->push_back({id, ch.topic, ch.joinRef, ch.caller, ids});
            ++chIt;
        }
    }
    if (candidates->empty())
        return;
    // These fields need no database. The worker adds the columns and rows before it hands out the
    // first event, and from then on the shared object is only read.
    Json data = {{"schema", change.value("schema", Json("public"))},
                 {"table", table.toStdString()},
                 {"commit_timestamp", change.value("commit_timestamp", Json(nullptr))},
                 {"type", type.toStdString()},
                 {"errors", nullptr}};
    auto shared = std::make_shared<Json>(std::move(data));
    auto rowCopy = std::make_shared<Json>(row);
    auto recordCopy = std::make_shared<Json>(record);
    auto oldCopy = std::make_shared<Json>(oldRecord);
    QPointer<RealtimeService> self(this);
    Context *ctx = &m_ctx;
    m_pool->post([self, ctx, candidates, shared, recordCopy, oldCopy, table, type, tenant,
                  rowId](PgConnection &c) {
        // A connection that died with a database restart fails once and is made again: the
        // change is checked on the fresh one rather than lost.
        std::shared_ptr<const Schema> schema;
        for (int attempt = 0; !schema && attempt < 2; ++attempt) {
            try {
                schema = ctx->schema.get(c);
            } catch (const PgError &e) {
                if (!e.connectionLost)
                    return;
            }
        }
        if (!schema)
            return;
        const Table *t = schema->table(table);
        if (!t)
            return;
        Json columns = Json::array();
        for (const Column &col : t->columns)
            columns.push_back(
                {{"name", col.name.toStdString()}, {"type", shortType(col.type).toStdString()}});
        (*shared)["columns"] = columns;
        // An insert carries only record, a delete only old_record, and an update both. A missing
        // old row is sent as an empty object, not as null.
        if (type != QStringLiteral("DELETE"))
            (*shared)["record"] = *recordCopy;
        if (type != QStringLiteral("INSERT"))
            (*shared)["old_record"] = oldCopy->is_null() ? Json::object() : *oldCopy;
        // Queues deliver on this object's thread instead of calling it from the worker. The
        // QPointer is tested again when the call runs.
        auto handOn = [&self, &shared](const Candidate &cand) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, cand, shared] {
                    if (self)
                        self->deliver(cand.client, cand.topic, cand.joinRef, cand.ids, *shared);
                },
                Qt::QueuedConnection);
        };
        // one check per distinct caller, however many channels and bindings it holds
        std::map<std::string, bool> verdicts;
        for (const Candidate &cand : *candidates) {
            // Role and full claims together form the key, so two sessions share a verdict only if
            // their claims are identical.
            const std::string who =
                cand.caller.role.toStdString() + '|' + cand.caller.claims.dump();
            if (auto known = verdicts.find(who); known != verdicts.end()) {
                if (known->second)
                    handOn(cand);
                continue;
            }
            bool allowed = false;
            for (int attempt = 0; attempt < 2; ++attempt)
                try {
                    // The check runs in a transaction with the caller's identity applied, so the
                    // queries below are judged by what that caller may do.
                    Transaction tx(c, true);
                    ctx->applyCaller(c, cand.caller, nullptr);
                    // A deleted row can no longer be selected, so the caller's role in the row's
                    // tenant decides: no role means no event, and for the managers' tables it must
                    // be admin or gerente. Without a tenant id the event is withheld.
                    if (type == QStringLiteral("DELETE")) {
                        if (!tenant.isEmpty()) {
                            PgResult r =
                                c.exec("SELECT privado.mi_rol($1::uuid)", {tenant.toStdString()});
                            const std::string role =
                                r.rows() && !r.isNull(0, 0) ? r.text(0, 0) : std::string();
                            allowed = !role.empty() && (!managersOnly(table) || role == "admin" ||
                                                        role == "gerente");
                        }
                    } else if (!rowId.isEmpty() && t->column(QStringLiteral("id"))) {
                        // Inserts and updates go out only if the caller can select the row now. A
                        // row deleted in the meantime, or a table without an id column, gives no
                        // event.
                        PgResult r = c.exec(
                            ("SELECT 1 FROM public." + quoteIdent(t->name) + " WHERE id = $1")
                                .toStdString(),
                            {rowId.toStdString()});
                        allowed = r.rows() > 0;
                    }
                    tx.commit();
                    break;
                } catch (const PgError &e) {
                    // A failed check counts as a refusal. A lost connection gets the second
                    // attempt; after any other error an aborted transaction is rolled back, or the
                    // next candidate's statements would fail on this connection.
                    allowed = false;
                    if (!e.connectionLost) {
                        if (c.inFailedState())
                            c.exec("ROLLBACK");
                        break;
                    }
                }
            verdicts[who] = allowed;
            if (!allowed)
                continue;
            handOn(cand);
        }
    });
}

// Looks everything up again because time has passed on the worker: the client may have gone, or
// left the topic. A different joinRef means the topic was joined anew, and the ids collected
// earlier belong to the former join.
void RealtimeService::deliver(quint64 clientId, const QString &topic, const QString &joinRef,
                              const std::vector<qint64> &ids, const Json &data)
{
    auto it = m_clients.find(clientId);
    if (it == m_clients.end())
        return;
    auto ch = it->second->channels.find(topic);
    if (ch == it->second->channels.end() || ch->second.joinRef != joinRef)
        return;
    Json idList = Json::array();
    for (qint64 id : ids)
        idList.push_back(id);
    // One event goes out per channel, listing the ids of all its matching bindings, so a change
    // that fits two bindings is sent once.
    send(*it->second, nullptr, nullptr, topic, QStringLiteral("postgres_changes"),
         {{"ids", idList}, {"data", data}});
}

} // namespace StandIn
