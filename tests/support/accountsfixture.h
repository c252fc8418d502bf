#pragma once

#include "core/accounts/emailcodesignin.h"
#include "core/backend/backend.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/accounts/accountscontext.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/noticebar.h"

#include "scriptedserver.h"
#include "testapp.h"
#include "uitest.h"

#include <QDateTime>

#include <memory>

// A shown main frame with the whole-run objects wired to a scripted backend and a temporary store.
class AccountsUiTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        TestSupport::TestAppOptions options;
        options.now = QDateTime::currentDateTimeUtc();
        world = std::make_unique<TestSupport::TestApp>(server.url(), std::move(options));
        store = &world->store();
        backend = &world->backend();
        lock = &world->lock();
        app = &world->context();
    }

    void TearDown() override
    {
        UiTest::TearDown(); // the screens go first
        server.close();     // requests still waiting (an answer held back past a limit) fail now
        world.reset();      // and their callers end while everything they use still exists
    }

    // Shows `page` as the navigator's home.
    template <typename T>
    T *show(T *page)
    {
        navigator()->setHome(page);
        TestSupport::settle();
        return page;
    }

    Core::PasswordChangeFlag &flag() { return world->passwordChange(); }
    Core::EmailCodeSignIn emailCodeCalls() { return {*backend, *store, flag()}; }
    QString notice() const
    {
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }
    int requestsTo(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    TestSupport::ScriptedServer server;
    std::unique_ptr<TestSupport::TestApp> world;
    Core::LocalStore *store = nullptr;
    Backend::BackendClient *backend = nullptr;
    Core::InactivityLock *lock = nullptr;
    Core::Ui::AppContext *app = nullptr;
    Core::Ui::AccountsContext accounts;
};
