/*
 * Checks how MainWindow ties a window, an engine and the plugins together. The fake engine and the
 * recording plugins write to the same log as the fake system, so the order between window calls,
 * engine calls and plugin registration can be read from one list. Frames come only when a test
 * calls drawFrame, which makes the moment of showing the window controllable.
 */
#include "fakeengine.h"
#include "fakewin32.h"
#include "mainwindow.h"

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public ::testing::Test
{
protected:
    // The plugins find the log through a static pointer, so it must point at this test's fake
    // before a window is created.
    void SetUp() override { RecordingPlugins::system = &system; }
    // The count is static and would carry over into the next test. Windows local to the test body
    // are already destroyed when this runs.
    void TearDown() override { EXPECT_EQ(Win32Window::liveWindowCount(), 0); }

    std::unique_ptr<MainWindow> created()
    {
        auto window =
            std::make_unique<MainWindow>(system, EngineProject::forDataFolder(RUNNER_WIDE("data")),
                                         engines, RecordingPlugins::entries());
        // An ASSERT macro returns without a value, so it cannot be used in a function that returns
        // the window.
        EXPECT_TRUE(window->Create(RUNNER_WIDE("Vendalia POS"), POINT{10, 10}, POINT{1280, 720}));
        return window;
    }

    FakeWin32 system;
    // Declared after `system` because it is built from it, and members are initialised in order of
    // declaration.
    FakeEngines engines{system};
};

} // namespace

TEST_F(MainWindowTest, RegistersTheFivePluginsOnceInOrderBeforeAttachingTheView)
{
    auto window = created();
    std::vector<std::string> registered;
    for (const std::string &call : system.callsStartingWith("register "))
        registered.push_back(call);
    EXPECT_EQ(registered, (std::vector<std::string>{"register DeepLinkPlugin as deep links",
                                                    "register FileDialogPlugin as file dialogs",
                                                    "register PrintPlugin as printing",
                                                    "register SharePlugin as sharing",
                                                    "register UrlOpenPlugin as url opening"}));
    EXPECT_LT(system.indexOf("register UrlOpenPlugin"), system.indexOf("SetParent view main"));
    // A registrar can be asked for only once the engine runs, and the view joins the window only
    // after the last plugin is registered.
    EXPECT_LT(system.indexOf("engine starts"), system.indexOf("registrarFor DeepLinkPlugin"));
    EXPECT_TRUE(system.callsStartingWith("ShowWindow").empty());
    engines.drawFrame();
    engines.drawFrame();
    EXPECT_EQ(system.callsStartingWith("ShowWindow").size(), 1u) << "the callback is one-shot";
    EXPECT_EQ(system.callsStartingWith("registrarFor").size(), 5u);
}

TEST_F(MainWindowTest, TheEnginesHookSeesMessagesFirst)
{
    auto window = created();
    engines.hookedMessages = {WM_SIZE};
    const std::size_t before = system.calls.size();
    // The hook's answer ends the handling: 7 goes back to the sender, and "hook 5" (WM_SIZE is 5)
    // is the only new line, so the base window never sees the message.
    EXPECT_EQ(system.send(window->handle(), WM_SIZE), 7);
    EXPECT_EQ(std::vector<std::string>(system.calls.begin() + before, system.calls.end()),
              std::vector<std::string>{"hook 5"});

    engines.hookedMessages.clear();
    system.send(window->handle(), WM_FONTCHANGE);
    // Reloading the fonts does not consume the message: the last line shows it (0x1d is
    // WM_FONTCHANGE) still going to the default procedure.
    EXPECT_EQ(system.calls[system.calls.size() - 2], "reloadSystemFonts");
    EXPECT_EQ(system.calls.back(), "DefWindowProcW main 0x1d");
}

TEST_F(MainWindowTest, ClosingStopsTheEngineBeforeTheObjectGoes)
{
    auto window = created();
    system.send(window->handle(), WM_CLOSE);
    EXPECT_EQ(system.callsStartingWith("engine ends").size(), 1u);
    // A frame that arrives after closing must not show the window that is already gone.
    engines.drawFrame();
    EXPECT_TRUE(system.callsStartingWith("ShowWindow").empty());
    window.reset();
    // Closing has already done the teardown, so destroying the object must repeat neither the
    // engine's end nor DestroyWindow.
    EXPECT_EQ(system.callsStartingWith("engine ends").size(), 1u);
    EXPECT_EQ(system.callsStartingWith("DestroyWindow").size(), 1u);
}

TEST_F(MainWindowTest, AViewlessEngineFailsTheWindowWithoutRegisteringPlugins)
{
    engines.startFails = true;
    // Built directly, since created() expects Create to succeed.
    MainWindow window(system, EngineProject::forDataFolder(RUNNER_WIDE("data")), engines,
                      RecordingPlugins::entries());
    EXPECT_FALSE(window.Create(RUNNER_WIDE("Vendalia POS"), POINT{10, 10}, POINT{1280, 720}));
    EXPECT_TRUE(system.callsStartingWith("registrarFor").empty());
    EXPECT_TRUE(system.callsStartingWith("SetParent").empty());
}
