#pragma once

#include "core/backend/backend.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/platform/platformservices.h"

#include "fakeclock.h"
#include "support.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace TestSupport {

struct TestAppOptions
{
    QString apiKey = QStringLiteral("anon-key");
    QDateTime now;            // the fake clock's start (invalid: FakeClock's own)
    bool autoRefresh = false; // the session's automatic refresh
};

// The objects of one program run, wired as the program wires them, for a test: a loaded local store
// in a folder of its own, a fake clock, the backend client against `backendUrl` (the stand-in or a
// scripted server), the inactivity lock, the password-change flag and the AppContext over them.
// Close the screens and the server first; then finish() (the destructor calls it) lets every
// request still in flight end while everything it uses exists, and the objects go in one order:
// context, lock, backend, store (which writes what is pending).
class TestApp
{
public:
    explicit TestApp(const QUrl &backendUrl, TestAppOptions options = {})
        : m_clock(options.now.isValid() ? options.now : FakeClock().now()),
          m_store(std::make_unique<Core::LocalStore>(m_dir.filePath(QStringLiteral("store.json"))))
    {
        runTask(m_store->load());
        Backend::BackendOptions backendOptions;
        backendOptions.auth.autoRefresh = options.autoRefresh;
        m_backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{backendUrl, options.apiKey}, *m_store, m_clock, nullptr,
            backendOptions);
        m_lock = std::make_unique<Core::InactivityLock>(m_clock);
        m_context.reset(new Core::Ui::AppContext{
            m_clock, *m_store, *m_backend, m_passwordChange, *m_lock, false, {}, {}});
        m_platform.registerAll(Core::Ui::PlatformServices::desktop());
        m_context->platform = &m_platform;
    }

    TestApp(const TestApp &) = delete;
    TestApp &operator=(const TestApp &) = delete;
    ~TestApp() { finish(); }

    // Waits until no request is in flight, then lets the late resumes run; safe to call more than
    // once.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        // The resumes the last answers and the store's worker queued, and what they start in turn.
        settleWhile([this] { return m_backend && m_backend->requestsInFlight() > 0; });
        m_context.reset();
        m_lock.reset();
        m_backend.reset();
        m_store.reset();
    }

    Core::Ui::AppContext &context() { return *m_context; }
    Core::LocalStore &store() { return *m_store; }
    Backend::BackendClient &backend() { return *m_backend; }
    Core::InactivityLock &lock() { return *m_lock; }
    Core::PasswordChangeFlag &passwordChange() { return m_passwordChange; }
    FakeClock &clock() { return m_clock; }
    const QTemporaryDir &folder() const { return m_dir; }

private:
    QTemporaryDir m_dir;
    FakeClock m_clock;
    Core::PasswordChangeFlag m_passwordChange;
    std::unique_ptr<Core::LocalStore> m_store;
    std::unique_ptr<Backend::BackendClient> m_backend;
    std::unique_ptr<Core::InactivityLock> m_lock;
    Core::Ui::PlatformServices m_platform;
    std::unique_ptr<Core::Ui::AppContext> m_context;
    bool m_finished = false;
};

} // namespace TestSupport
