#pragma once

// The whole-run objects a home shell and the lock layer need, for widget tests: a loaded temporary
// store, a fake clock the test moves (the lock's idle timer runs on it), a backend client whose
// server is gone (every call fails at once as "no connection"), and the application context over
// them.

#include "core/async/completion.h"
#include "core/backend/backend.h"
#include "core/session/businesssession.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/app/appcontext.h"

#include "fakeclock.h"
#include "scriptedserver.h"
#include "sessionfakes.h"
#include "support.h"
#include "testapp.h"

#include <QTemporaryDir>

#include <memory>

namespace ShellTests {

inline QUrl closedPortUrl()
{
    TestSupport::ScriptedServer probe;
    return probe.url(); // closed once `probe` is gone
}

// The whole-run objects of TestApp with no backend listening, and the program's tabs without their
// screens.
struct ShellWorld
{
    ShellWorld()
        : world(closedPortUrl()), store(world.store()), lock(&world.lock()), app(&world.context())
    {
        for (Core::HomeTabDefinition &tab : SessionTests::tabsLikeTheProgram())
            app->tabs.add(std::move(tab));
    }

    // Idle time passes (the lock's timer runs on the app's fake clock).
    void advance(std::chrono::milliseconds step) { world.clock().advance(step); }

    // After the widgets (the test's frame goes first): requests still open fail at once, as nobody
    // listens, and their callers end while everything they use still exists.
    TestSupport::TestApp world;
    Core::LocalStore &store;
    Core::InactivityLock *lock;
    Core::Ui::AppContext *app;
};

// Opens the shell of `session` above `context` and records when the opening's await ends.
inline QCoro::Task<> openShellAndMark(Core::Ui::AppContext &app,
                                      Core::SharedBusinessSession session, QWidget *context,
                                      std::shared_ptr<bool> closed)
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

    std::function<QCoro::Task<>(QWidget *)> function()
    {
        return [this](QWidget *) -> QCoro::Task<> {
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
