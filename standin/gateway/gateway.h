#pragma once

#include "http/httpserver.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>

class QTcpSocket;

namespace StandIn {

struct Context;
struct HttpRequest;
struct HttpResponse;
class HttpServer;
class WorkerPool;
class PgConnection;
class RestService;
class AuthService;
class StorageService;
class FunctionsService;
class RealtimeService;

struct GatewayOptions
{
    QString conninfo;   // libpq connection string of the database
    QString dataFolder; // settings (jwt_secret, anon_key), mail, stored objects
    int workers = 8;    // database connections serving requests
    HttpLimits http{};  // sizes, time-outs and connection caps of the HTTP server
};

// A test hook: what to do to requests whose path starts with a prefix.
struct Fault
{
    int latencyMs = 0;           // added before anything else happens
    std::optional<int> status{}; // answer this instead of serving the request
    QByteArray body{};
    QByteArray contentType = "application/json";
    bool dropConnection = false; // close the connection without an answer
};

// The local stand-in of the hosted backend: REST, auth, storage, edge functions and realtime on one
// port, over a PostgreSQL database.
class Gateway : public QObject
{
    Q_OBJECT
public:
    explicit Gateway(GatewayOptions options, QObject *parent = nullptr);
    ~Gateway() override;

    // Starts listening; yields the port (0 when it could not listen).
    quint16 listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    QString baseUrl() const;
    QString anonKey() const;
    QString serviceRoleKey() const;

    // Test hooks.
    QString lastMailBody(const QString &email) const;
    void injectFault(const QString &pathPrefix, const Fault &fault);
    void clearFaults();
    void dropRealtimeConnections();
    void setHttpLimits(const HttpLimits &limits);
    // Off: new accounts wait for the link mailed to them (as a hosted project with confirmations
    // does).
    void setSignUpsConfirmedAtOnce(bool atOnce);
    HttpLimits httpLimits() const;
    int openConnections() const;
    // Runs the periodic jobs (expired quotations) at once; they also run every hour by themselves.
    void runPeriodicJobs();
    // Moves the clock of the backend's date rules (quotation expiry) by `seconds`; 0 puts it back.
    void setClockOffset(qint64 seconds);

private:
    void onRequest(HttpRequest request, QPointer<QTcpSocket> socket);
    void serve(HttpRequest request, QPointer<QTcpSocket> socket);
    HttpResponse route(const HttpRequest &request, PgConnection &c);
    // Whose turn a request waits for in the worker pool: the signed-in user, else the client
    // address.
    std::string fairnessKey(const HttpRequest &request) const;
    void loadSecrets();

    GatewayOptions m_options;
    std::unique_ptr<Context> m_ctx;
    std::unique_ptr<WorkerPool> m_pool;
    std::unique_ptr<RestService> m_rest;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<FunctionsService> m_functions;
    std::unique_ptr<RealtimeService> m_realtime;
    HttpServer *m_server = nullptr;
    std::map<QString, Fault> m_faults;
};

} // namespace StandIn
