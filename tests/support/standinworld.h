#pragma once

// The stand-in of the backend for tests: its server on a database of its own, a device (store and
// client) over it, and sign-in to the demo business as a role. Header only: the tests that use it
// link the stand-in's library.

#include "core/backend/backend.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"

#include "fakeclock.h"
#include "support.h"
#include "testdatabase.h"

#include "gateway/gateway.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace TestSupport {

// The stand-in's demo business, as its SQL seeds it.
inline const char *const kDemoTenant = "d0000000-0000-4000-8000-0000000000a1";
inline const char *const kDemoBranch = "d0000000-0000-4000-8000-0000000000b1";
inline const char *const kDemoRegister = "d0000000-0000-4000-8000-0000000000c1";
inline const char *const kDemoOwnerEmail = "demo@vendalia.local";
inline const char *const kDemoOwnerPassword = "Demo12345678";
inline const char *const kDemoMemberPassword = "Equipo123456";

// The stand-in over a database of its own made from the template (check REQUIRE_DATABASE() first):
// the gateway in this process on a port of its own, with its data folder. stop() and start() take
// it away and bring it back on the same port, as a device that lost its connection finds it again.
class StandInServer
{
public:
    explicit StandInServer(StandIn::GatewayOptions options = {}) : m_options(std::move(options))
    {
        m_options.conninfo = QString::fromStdString(m_db.conninfo());
        if (m_options.dataFolder.isEmpty())
            m_options.dataFolder = m_dir.filePath(QStringLiteral("gateway"));
        start();
    }

    // Listens again (on the port it had, the first time on a free one); a running one stays.
    void start()
    {
        if (m_gateway)
            return;
        m_gateway = std::make_unique<StandIn::Gateway>(m_options);
        m_port = m_gateway->listen(QHostAddress::LocalHost, m_port);
        EXPECT_NE(m_port, 0) << "the stand-in could not listen";
        m_url = QUrl(m_gateway->baseUrl());
        m_anonKey = m_gateway->anonKey();
    }
    // The gateway goes: requests still open fail at once, later ones find nobody.
    void stop() { m_gateway.reset(); }
    bool running() const { return bool(m_gateway); }

    StandIn::Gateway &gateway() { return *m_gateway; }
    TestDatabase &db() { return m_db; }
    const TestDatabase &db() const { return m_db; }
    const QUrl &url() const { return m_url; }
    const QString &anonKey() const { return m_anonKey; }
    quint16 port() const { return m_port; }
    // Its settings (jwt_secret, anon_key), mails and stored objects.
    const QString &dataFolder() const { return m_options.dataFolder; }
    Backend::BackendSettings settings() const { return {m_url, m_anonKey}; }

    // A new member of the demo business with `role`; yields the e-mail it signs in with
    // (password kDemoMemberPassword).
    QString addDemoMember(const char *role)
    {
        const bool first = m_members == kFirstMember;
        const QString id =
            QStringLiteral("e0000000-0000-4000-8000-%1").arg(m_members++, 12, 10, QLatin1Char('0'));
        const QString email =
            first ? QStringLiteral("%1@vendalia.local").arg(QString::fromLatin1(role))
                  : QStringLiteral("%1.%2@vendalia.local")
                        .arg(QString::fromLatin1(role), id.right(3));
        m_db.exec("INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at) "
                  "VALUES ('" +
                  id.toStdString() + "', '" + email.toStdString() + "', crypt('" +
                  kDemoMemberPassword +
                  "', gen_salt('bf', 4)), now());"
                  "INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol) VALUES ('" +
                  kDemoTenant + "', '" + id.toStdString() + "', '" + role + "')");
        return email;
    }

private:
    TestDatabase m_db;
    QTemporaryDir m_dir;
    StandIn::GatewayOptions m_options;
    std::unique_ptr<StandIn::Gateway> m_gateway;
    quint16 m_port = 0;
    QUrl m_url;
    QString m_anonKey;
    static constexpr int kFirstMember = 9;
    int m_members = kFirstMember;
};

// One device over the stand-in: a loaded store in a folder of its own and the backend client on
// the clock it is given. close() (the destructor calls it) lets every request still in flight end
// while the client exists: stop the server first when requests may still be open.
class StandInDevice
{
public:
    StandInDevice(const StandInServer &server, Core::Clock &clock,
                  Backend::BackendOptions options = quietOptions())
        : store(std::make_unique<Core::LocalStore>(m_dir.filePath(QStringLiteral("store.json"))))
    {
        runTask(store->load());
        backend = std::make_unique<Backend::BackendClient>(server.settings(), *store, clock,
                                                           nullptr, options);
    }
    StandInDevice(const StandInDevice &) = delete;
    StandInDevice &operator=(const StandInDevice &) = delete;
    ~StandInDevice() { close(); }

    // No automatic token refresh: a test decides when time passes.
    static Backend::BackendOptions quietOptions()
    {
        Backend::BackendOptions o;
        o.auth.autoRefresh = false;
        return o;
    }

    // Delivers what this process queued and waits for every request the device sent meanwhile to be
    // answered and its caller resumed: whatever a step started has ended, so what it did not send
    // is never sent.
    void settle()
    {
        settleWhile([this] { return backend && backend->requestsInFlight() > 0; });
    }

    void close()
    {
        if (!backend)
            return;
        settle(); // the late resumes run
        backend.reset();
        store.reset();
    }

    void signIn(const QString &email = QString::fromLatin1(kDemoOwnerEmail),
                const QString &password = QString::fromLatin1(kDemoOwnerPassword))
    {
        runTask(backend->auth().signInWithPassword(email, password));
    }

    // Signs in as the demo business's owner ("admin") or as a new member of it with `role`, and
    // yields the business session `mis_negocios` gives (at `registerId` when given).
    Core::SharedBusinessSession signInAs(StandInServer &server, const char *role,
                                         std::optional<QString> registerId = std::nullopt)
    {
        if (std::string(role) == "admin")
            signIn();
        else
            signIn(server.addDemoMember(role), QString::fromLatin1(kDemoMemberPassword));
        const Core::Json businesses = runTask(backend->rpc(QStringLiteral("mis_negocios")));
        EXPECT_EQ(businesses.size(), 1u);
        if (businesses.empty())
            return {};
        return std::make_shared<Core::BusinessSession>(
            businesses[0], QString::fromLatin1(kDemoBranch), std::move(registerId));
    }

    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;

public:
    std::unique_ptr<Core::LocalStore> store;
    std::unique_ptr<Backend::BackendClient> backend;
};

// The stand-in and one device on a fake clock that starts at the current time (the backend's
// date rules read the real one): where most stand-in tests start. It ends in a safe order: the
// server goes first, so requests still open fail at once, and their callers end while the device
// exists.
struct StandInWorld
{
    explicit StandInWorld(Backend::BackendOptions options = StandInDevice::quietOptions())
        : device(server, clock, options)
    {
    }
    ~StandInWorld() { close(); }
    void close()
    {
        server.stop();
        device.close();
    }

    Core::SharedBusinessSession signInAs(const char *role,
                                         std::optional<QString> registerId = std::nullopt)
    {
        return device.signInAs(server, role, std::move(registerId));
    }

    StandInServer server;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    StandInDevice device;
};

} // namespace TestSupport
