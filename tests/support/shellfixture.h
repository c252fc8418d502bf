#pragma once

// The whole-run objects a home shell and the lock layer need, for widget tests: a loaded temporary
// store, a fake clock with an idle timer the test moves, a backend client whose server is gone (every
// call fails at once as "no connection"), and the application context over them.

#include "core/backend/backend.h"
#include "core/session/businesssession.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/app/appcontext.h"
#include "core/async/completion.h"

#include "sessionfakes.h"
#include "fakeclock.h"
#include "scriptedserver.h"
#include "support.h"

#include <QTemporaryDir>

#include <memory>

namespace ShellTests {

inline QUrl closedPortUrl()
{
    TestSupport::ScriptedServer probe;
    return probe.url(); // closed once `probe` is gone
}

struct ShellWorld
{
    ShellWorld() : store(dir.filePath(QStringLiteral("store.json")))
    {
        auto timer = std::make_unique<SessionTests::ManualIdleTimer>(clock);
        idle = timer.get();
        lock = std::make_unique<Core::InactivityLock>(clock, std::move(timer));
        Backend::BackendOptions options;
        options.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{closedPortUrl(), QStringLiteral("anon-key")}, store, clock, nullptr, options);
        TestSupport::runTask(store.load());
        app = std::make_unique<Core::Ui::AppContext>(
            Core::Ui::AppContext{clock, store, *backend, passwordChange, *lock, false, {}, {}});
    }

    // After the widgets (the test's frame goes first): requests still open fail at once, as nobody
    // listens, and their callers end while everything they use still exists.
    ~ShellWorld()
    {
        if (backend->requestsInFlight() > 0) {
            EXPECT_TRUE(TestSupport::waitUntil([this] { return backend->requestsInFlight() == 0; }));
            TestSupport::spin(std::chrono::milliseconds(20));
        }
    }

    QTemporaryDir dir;
    Core::LocalStore store;
    TestSupport::FakeClock clock;
    SessionTests::ManualIdleTimer *idle = nullptr;
    std::unique_ptr<Core::InactivityLock> lock;
    Core::PasswordChangeFlag passwordChange;
    std::unique_ptr<Backend::BackendClient> backend;
    std::unique_ptr<Core::Ui::AppContext> app;
};

// Opens the shell of `session` above `context` and records when the opening's await ends.
inline QCoro::Task<> openShellAndMark(Core::Ui::AppContext &app, Core::SharedBusinessSession session,
                                      QWidget *context, std::shared_ptr<bool> closed)
{
    auto opened = Core::Ui::openHomeShell(app, std::move(session), context);
    co_await opened;
    *closed = true;
}

// A stand-in for the offline queue's delivery: counts runs, each waits until the test releases it.
struct ScriptedDelivery
{
    int runs = 0;
    QList<Core::Ui::Completion<bool>> waiting;

    std::function<QCoro::Task<>()> function()
    {
        return [this]() -> QCoro::Task<> {
            ++runs;
            Core::Ui::Completion<bool> gate;
            waiting.append(gate);
            co_await gate;
        };
    }
    void releaseAll()
    {
        for (const auto &gate : std::as_const(waiting))
            gate.complete(true);
        waiting.clear();
    }
};

} // namespace ShellTests
