#pragma once

// A shown main frame and a backend client over a scripted server whose calls may take 2 s in all:
// a screen reads its rows, then the gateway hangs (it takes the requests and never answers) and the
// test lets the client's limit pass on the fake clock.

#include "core/backend/backend.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/theme.h"

#include "fakeclock.h"
#include "scriptedserver.h"
#include "support.h"
#include "widgetdriver.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace TestSupport {

class StalledBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core::Ui::installTheme();
        TestSupport::runTask(store.load());
        Backend::BackendOptions options;
        options.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{server.url(), QStringLiteral("anon-key"), limit}, store, clock,
            nullptr, options);
        frame.resize(900, 700);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    void TearDown() override
    {
        frame.navigator()->setHome(new QWidget);
        server.close();
        TestSupport::settleWhile([&] { return backend->requestsInFlight() > 0; });
    }

    Core::SharedBusinessSession session() const
    {
        return std::make_shared<Core::BusinessSession>(
            Core::Json{{"tenant_id", "t1"}, {"nombre", "Tienda"}, {"rol", "admin"}},
            QStringLiteral("b1"), std::nullopt);
    }

    // Answers `rows` to reads of `table`, then hangs on every request.
    void answerThenStall(QByteArray table, QByteArray rows)
    {
        server.setHandler([table, rows](const TestSupport::RecordedRequest &request) {
            return TestSupport::ScriptedReply::json(
                200, request.path == "/rest/v1/" + table ? rows : "[]");
        });
    }
    void stall()
    {
        server.setHandler([](const TestSupport::RecordedRequest &) {
            TestSupport::ScriptedReply stalled = TestSupport::ScriptedReply::json(200, "[]");
            stalled.delay = std::chrono::hours(1);
            return stalled;
        });
    }
    // Starts `reload` on a hanging gateway and lets the client's limit pass.
    void reloadPastTheLimit(const std::function<void()> &reload)
    {
        stall();
        const std::size_t asked = server.requests().size();
        reload();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requests().size() > asked; }));
        // A sign held back a moment (on the screen's clock) still counts when shown by 300 ms.
        const std::chrono::milliseconds moment(300);
        clock.advance(moment);
        waitingShown = TestSupport::waitUntil([&] { return showsWaiting(); }, moment);
        clock.advance(limit - moment);
    }
    // Whether the frame shows that something is under way: a running line or spinner, or a
    // button telling what it does ("Guardando…").
    bool showsWaiting() const
    {
        for (const QProgressBar *bar : frame.findChildren<QProgressBar *>())
            if (bar->isVisible())
                return true;
        for (const QAbstractButton *button : frame.findChildren<QAbstractButton *>())
            if (button->isVisible() && button->text().endsWith(QChar(0x2026)))
                return true;
        return false;
    }

    const std::chrono::milliseconds limit = std::chrono::seconds(2);
    // Set by reloadPastTheLimit: whether the wait showed within 300 ms of the hanging call.
    bool waitingShown = false;
    const QString timedOut =
        QStringLiteral("El servidor tardó demasiado en responder (más de 2 s).");
    QTemporaryDir dir;
    TestSupport::ScriptedServer server;
    Core::LocalStore store{dir.filePath(QStringLiteral("store.json"))};
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Backend::BackendClient> backend;
    Core::Ui::MainFrame frame;
    TestSupport::WidgetDriver driver{&frame};
};

} // namespace TestSupport
