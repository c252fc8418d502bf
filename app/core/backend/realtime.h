#pragma once

#include "core/backend/query.h"
#include "core/clock/clock.h"
#include "core/json/row.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace Backend {

class RealtimeClient;

// One change of a table row as the realtime service reports it. `newRecord` is null for deletions;
// `oldRecord` usually holds only the primary key.
struct RealtimeChange
{
    QString schema;
    QString table;
    QString eventType; // "INSERT", "UPDATE" or "DELETE"
    QString commitTimestamp;
    Core::Json newRecord;
    Core::Json oldRecord;
};

// A row filter of a listener: one column equals a value ("sucursal_id=eq.7" on the wire).
struct RowFilter
{
    QString column;
    FilterValue value;
};

// A realtime channel: listeners for Postgres changes of tables, joined on subscribe() and re-joined
// after every reconnect. Changes made while it was not joined are not replayed, so `subscribed` is
// the moment to read the current state again. Destroying the channel leaves it (keep it as a member
// of its user).
class RealtimeChannel final : public QObject
{
    Q_OBJECT
public:
    enum class State { Closed, Joining, Joined, Errored };
    using Listener = std::function<void(const RealtimeChange &)>;

    ~RealtimeChannel() override;

    // Listens to changes of `table` (schema "public"); `event` is "*", "INSERT", "UPDATE" or
    // "DELETE". Listeners are fixed once subscribe() was called.
    RealtimeChannel &onPostgresChanges(const QString &table, Listener listener,
                                       std::optional<RowFilter> filter = std::nullopt,
                                       const QString &event = QStringLiteral("*"));
    void subscribe();

    State state() const { return m_state; }
    const QString &topic() const { return m_topic; }

Q_SIGNALS:
    void subscribed();
    void failed(const QString &reason);

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient *client, QString name);

    struct Binding
    {
        QString event;
        QString table;
        QString filter; // wire form, empty when none
        Listener listener;
        std::optional<qint64> serverId;
    };

    Core::Json joinPayload(const std::optional<QString> &token) const;
    void handleJoinReply(const Core::Json &payload);
    void handleChange(const Core::Json &payload);
    void markDisconnected();
    void scheduleRejoin();
    void joinTimedOut();

    QPointer<RealtimeClient> m_client;
    QString m_topic;
    std::vector<Binding> m_bindings;
    State m_state = State::Closed;
    bool m_wanted = false;
    QString m_joinRef;
    int m_rejoinAttempt = 0;
    std::unique_ptr<Core::Timer> m_rejoinTimer;
    std::unique_ptr<Core::Timer> m_joinTimeout;
};

struct RealtimeOptions
{
    std::chrono::milliseconds heartbeat = std::chrono::seconds(25);
    std::vector<std::chrono::milliseconds> reconnectDelays = {
        std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(5),
        std::chrono::seconds(10)};
    // A join the server leaves unanswered this long is abandoned (phx_leave) and tried again.
    std::chrono::milliseconds joinTimeout = std::chrono::seconds(10);
};

// The realtime connection (one WebSocket, protocol version 2.0.0): heartbeats, reconnects with
// re-join, the access token for joins and token updates. Its waits (heartbeat, reconnect, join
// limit, re-join) run on `clock`'s timers.
class RealtimeClient final : public QObject
{
    Q_OBJECT
public:
    RealtimeClient(QUrl websocketUrl, QString apiKey, RealtimeOptions options = {},
                   const Core::Clock &clock = Core::systemClock(), QObject *parent = nullptr);
    ~RealtimeClient() override;

    std::unique_ptr<RealtimeChannel> channel(const QString &name);
    // The user's token for joins; sent at once to joined channels. Nothing = the public key.
    void setAccessToken(std::optional<QString> token);
    bool isConnected() const;

private:
    friend class RealtimeChannel;
    void ensureConnected();
    void push(const QString &topic, const QString &event, const Core::Json &payload,
              const std::optional<QString> &joinRef, QString ref = {});
    QString nextRef();
    void join(RealtimeChannel *channel);
    void leave(RealtimeChannel *channel);
    void forget(RealtimeChannel *channel);
    void onConnected();
    void onDisconnected();
    void onText(const QString &text);
    void onHeartbeat();
    void armHeartbeat();
    void maybeDisconnect();

    QUrl m_url;
    QString m_apiKey;
    RealtimeOptions m_options;
    std::unique_ptr<QWebSocket> m_socket;
    std::vector<RealtimeChannel *> m_channels;
    std::optional<QString> m_token;
    qint64 m_ref = 0;
    const Core::Clock &m_clock;
    QString m_pendingHeartbeat;
    std::unique_ptr<Core::Timer> m_heartbeat;
    std::unique_ptr<Core::Timer> m_reconnect;
    int m_reconnectAttempt = 0;
    bool m_connecting = false;
};

} // namespace Backend
