#pragma once

#include "core/backend/backend.h"
#include "core/store/localstore.h"

#include "fakeclock.h"
#include "scriptedserver.h"
#include "support.h"

#include <QTemporaryDir>

#include <memory>

namespace BackendTests {

// A client wired to a scripted loopback server, a temporary local store and a fake clock.
struct ClientFixture
{
    explicit ClientFixture(Backend::BackendOptions options = quietOptions())
        : store(dir.filePath(QStringLiteral("store.json")))
    {
        Backend::BackendSettings settings;
        settings.endpoint = server.url();
        settings.apiKey = QStringLiteral("anon-key");
        backend =
            std::make_unique<Backend::BackendClient>(settings, store, clock, nullptr, options);
        TestSupport::runTask(store.load());
    }

    static Backend::BackendOptions quietOptions()
    {
        Backend::BackendOptions o;
        o.auth.autoRefresh = false;
        return o;
    }

    QString sessionKey() const { return backend->settings().sessionStoreKey(); }

    QTemporaryDir dir;
    TestSupport::ScriptedServer server;
    Core::LocalStore store;
    TestSupport::FakeClock clock;
    std::unique_ptr<Backend::BackendClient> backend;
};

// A closed port on the loopback interface: connection refused.
inline QUrl closedPortUrl()
{
    TestSupport::ScriptedServer probe;
    return probe.url(); // closed once `probe` is gone
}

} // namespace BackendTests
