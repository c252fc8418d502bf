#pragma once

#include "core/backend/backend.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/accounts/accountscontext.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/noticebar.h"

#include "fakeclock.h"
#include "scriptedserver.h"
#include "uitest.h"

#include <QTemporaryDir>

#include <memory>

// A shown main frame with the whole-run objects wired to a scripted backend and a temporary store.
class AccountsUiTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        store = std::make_unique<Core::LocalStore>(dir.filePath(QStringLiteral("store.json")));
        TestSupport::runTask(store->load());
        Backend::BackendOptions options;
        options.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{server.url(), QStringLiteral("anon-key")}, *store, clock, nullptr, options);
        lock = std::make_unique<Core::InactivityLock>(clock);
        app.reset(new Core::Ui::AppContext{clock, *store, *backend, flag, *lock, false, {}, {}});
    }

    void TearDown() override
    {
        UiTest::TearDown(); // the screens go first
        // Requests still waiting (an answer held back past a limit) fail now, and their callers end while
        // everything they use still exists.
        server.close();
        if (backend && backend->requestsInFlight() > 0) {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return backend->requestsInFlight() == 0; }));
            TestSupport::spin(std::chrono::milliseconds(20));
        }
        app.reset();
        lock.reset();
        backend.reset();
    }

    // Shows `page` as the navigator's home.
    template <typename T>
    T *show(T *page)
    {
        navigator()->setHome(page);
        TestSupport::spin(std::chrono::milliseconds(10));
        return page;
    }

    QString notice() const { return frame->notices()->isShowing() ? frame->notices()->text() : QString(); }
    int requestsTo(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    TestSupport::ScriptedServer server;
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Core::LocalStore> store;
    std::unique_ptr<Backend::BackendClient> backend;
    Core::PasswordChangeFlag flag;
    std::unique_ptr<Core::InactivityLock> lock;
    std::unique_ptr<Core::Ui::AppContext> app;
    Core::Ui::AccountsContext accounts;
};
