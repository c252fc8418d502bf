#pragma once

#include "gateway/context.h"
#include "http/httptypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTcpSocket;
class QTimer;
class QWebSocket;

namespace StandIn {

class WorkerPool;

// One postgres_changes binding of a joined channel.
struct ChangeBinding
{
    qint64 id = 0;
    QString event; // *, INSERT, UPDATE, DELETE
    QString schema;
    QString table;        // empty = every table
    QString filterColumn; // empty = no filter
    QString filterOp;
    QStringList filterValues;
    Json requested; // the entry as the client sent it
};

// Parses `col=op.value` (eq, neq, lt, lte, gt, gte, in.(a,b)); false when malformed.
bool parseChangeFilter(const QString &text, ChangeBinding &binding);
// Whether a captured row satisfies the binding's filter (a row without the column passes).
bool rowMatches(const ChangeBinding &binding, const Json &row);

// /realtime/v1/websocket: the channel protocol over WebSockets, fed by LISTEN realtime_changes.
// Each change reaches a subscriber only after a read check run as that subscriber. A socket joins a
// bounded number of channels; table changes are for signed-in users only (the anonymous role reads
// no table).
class RealtimeService : public QObject
{
    Q_OBJECT
public:
    // Delivery checks run on `checkWorkers` database connections of their own, never on the ones
    // serving REST.
    RealtimeService(Context &context, QString conninfo, int checkWorkers = 2,
                    QObject *parent = nullptr);
    ~RealtimeService() override;

    void start();
    bool acceptUpgrade(const HttpRequest &request, const QPointer<QTcpSocket> &socket);
    void adopt(std::unique_ptr<QWebSocket> socket);
    void dropAll();

private:
    struct Channel
    {
        QString topic;
        QString joinRef;
        Caller caller;
        std::vector<ChangeBinding> bindings;
        bool broadcastSelf = false;
        bool broadcastAck = false;
    };
    struct Client
    {
        quint64 id = 0;
        QWebSocket *socket = nullptr;
        bool v2 = true;
        Caller caller;
        std::map<QString, Channel> channels;
    };

    void onText(quint64 clientId, const QString &text);
    void send(Client &client, const Json &joinRef, const Json &ref, const QString &topic,
              const QString &event, const Json &payload);
    void reply(Client &client, const Json &joinRef, const Json &ref, const QString &topic,
               const QString &status, const Json &response);
    void join(Client &client, const Json &joinRef, const Json &ref, const QString &topic,
              const Json &payload);
    void connectListener();
    void listenerLost();
    void readNotifications();
    void drainNotifications();
    void checkListener();
    void dispatchChange(const QByteArray &payload);
    void deliver(quint64 clientId, const QString &topic, const QString &joinRef,
                 const std::vector<qint64> &ids, const Json &data);

    Context &m_ctx;
    std::unique_ptr<WorkerPool> m_pool;
    QString m_conninfo;
    PGconn *m_listen = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry = nullptr;
    QTimer *m_feedCheck = nullptr;
    int m_retryMs = 0;
    bool m_checkPending = false; // the feed check's empty statement is not answered yet
    std::map<quint64, std::unique_ptr<Client>> m_clients;
    quint64 m_nextClient = 1;
    bool m_started = false;
};

} // namespace StandIn
