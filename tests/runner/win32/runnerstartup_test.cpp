/*
 * Tests the steps of program start one by one, then the whole run. The first tests cover text
 * conversion, argument passing and the console, each with a table of cases and a fake system. The
 * RunnerRun tests call RunnerStartup::run with fake engines, drive the message loop through the
 * fake's `idle` hook, and check the exit code and the order of the recorded calls. Failures of the
 * engine and of window creation must end the run with 1 before the loop starts.
 */
#include "fakeengine.h"
#include "fakewin32.h"
#include "runnerstartup.h"
#include "win32window.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

WideString repeated(WideChar unit, std::size_t count)
{
    return WideString(count, unit);
}

struct Utf8Case
{
    const char *what;
    WideString text;
    std::string expected;
};

} // namespace

TEST(RunnerStartup, ConvertsArgumentsToUtf8WithinTheLimit)
{
    // A high and a low surrogate: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes
    // in UTF-8.
    const WideString pair = {0xD83D, 0xDE00}; // U+1F600
    // Invalid UTF-16 anywhere empties the whole result instead of replacing one character. The
    // limit counts UTF-16 units and is applied before the conversion: 32,766 units plus a pair
    // make 32,768, the cut to 32,767 leaves a lone high surrogate, and the result is empty. With
    // 32,765 units the pair ends exactly at the limit and survives. The literal for "Peña" is
    // split because the final 'a' is a hex digit and would otherwise be read as part of the \xB1
    // escape.
    const std::vector<Utf8Case> cases = {
        {"ascii", RUNNER_WIDE("--admin"), "--admin"},
        {"n with tilde", RUNNER_WIDE("Peña"),
         "Pe\xC3\xB1"
         "a"},
        {"surrogate pair", pair, "\xF0\x9F\x98\x80"},
        {"unpaired high surrogate", WideString{u'a', 0xD83D, u'b'}, ""},
        {"unpaired low surrogate", WideString{0xDE00}, ""},
        {"40,000 units are cut to 32,767", repeated(u'x', 40000), std::string(32767, 'x')},
        {"the cut falls inside a pair", repeated(u'x', 32766) + pair, ""},
        {"the pair ends at the limit", repeated(u'x', 32765) + pair,
         std::string(32765, 'x') + "\xF0\x9F\x98\x80"},
        {"empty", WideString(), ""},
    };
    FakeWin32 system;
    for (const Utf8Case &c : cases)
        EXPECT_EQ(RunnerStartup::toUtf8(system, c.text.c_str()), c.expected) << c.what;
    // A null pointer is accepted and gives the same result as empty text.
    EXPECT_EQ(RunnerStartup::toUtf8(system, nullptr), "");
}

TEST(RunnerStartup, HandsOnTheArgumentsAfterTheProgramName)
{
    struct Case
    {
        const char *what;
        std::optional<std::vector<WideString>> argv;
        std::vector<std::string> expected;
    };
    // An argument that cannot be converted becomes an empty string rather than being dropped, so
    // the ones after it keep their positions. A failed split gives an empty list, just as a lone
    // program name does.
    const std::vector<Case> cases = {
        {"program only", std::vector<WideString>{RUNNER_WIDE("tillora")}, {}},
        {"tillora --admin",
         std::vector<WideString>{RUNNER_WIDE("tillora"), RUNNER_WIDE("--admin")},
         {"--admin"}},
        {"an invalid argument keeps its place",
         std::vector<WideString>{RUNNER_WIDE("tillora"), WideString{0xDC00},
                                 RUNNER_WIDE("--url=reservar")},
         {"", "--url=reservar"}},
        {"a command line that cannot be split", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        FakeWin32 system;
        system.argv = c.argv;
        EXPECT_EQ(RunnerStartup::commandLineArgumentsUtf8(system), c.expected) << c.what;
        // The split arguments are one block that the caller must release with LocalFree, even if
        // only the program name was in it. After a failed split there is nothing to release.
        EXPECT_EQ(system.callsStartingWith("LocalFree").size(), c.argv ? 1u : 0u) << c.what;
    }
}

TEST(RunnerStartup, OpensAConsoleOnlyUnderADebuggerWithoutAParentConsole)
{
    struct Case
    {
        const char *what;
        BOOL parentConsole;
        BOOL debugger;
        bool reopenWorks;
        std::vector<std::string> consoleCalls;
    };
    // The steps stop as soon as the answer is known: a successful attach to the parent's console
    // means the debugger question is not even asked. Descriptors 1 and 2 are standard output and
    // standard error. If reopening one fails, _dup2 is called for that descriptor before the next
    // is tried, and the streams are synchronised in both cases.
    const std::vector<Case> cases = {
        {"started from a console", TRUE, TRUE, true, {"AttachConsole 0xffffffff"}},
        {"double-clicked", FALSE, FALSE, true, {"AttachConsole 0xffffffff", "IsDebuggerPresent"}},
        {"under a debugger",
         FALSE,
         TRUE,
         true,
         {"AttachConsole 0xffffffff", "IsDebuggerPresent", "AllocConsole", "freopen_s CONOUT$ 1",
          "freopen_s CONOUT$ 2", "sync streams"}},
        {"under a debugger, reopening fails",
         FALSE,
         TRUE,
         false,
         {"AttachConsole 0xffffffff", "IsDebuggerPresent", "AllocConsole", "freopen_s CONOUT$ 1",
          "_dup2 1 1", "freopen_s CONOUT$ 2", "_dup2 1 2", "sync streams"}},
    };
    for (const Case &c : cases) {
        FakeWin32 system;
        system.parentConsole = c.parentConsole;
        system.debugger = c.debugger;
        system.reopenWorks = c.reopenWorks;
        RunnerStartup::prepareConsole(system);
        // Comparing the whole log also proves that no further call was made.
        EXPECT_EQ(system.calls, c.consoleCalls) << c.what;
    }
    FakeWin32 noConsole;
    noConsole.debugger = TRUE;
    noConsole.allocConsole = FALSE;
    RunnerStartup::prepareConsole(noConsole);
    // If no console can be allocated, AllocConsole must be the last call: there is nothing to
    // reopen the streams on.
    EXPECT_EQ(noConsole.calls.back(), "AllocConsole");
}

class RunnerRun : public ::testing::Test
{
protected:
    void SetUp() override { RecordingPlugins::system = &system; }
    void TearDown() override { EXPECT_EQ(Win32Window::liveWindowCount(), 0); }

    // Finds the window by its class, destroyed ones included, so it also works after the run has
    // ended. Returns nullptr if none was ever created.
    HWND mainWindow() const
    {
        for (const auto &[handle, window] : system.windows)
            if (window.className == "RUNNER_WIN32_WINDOW")
                return handle;
        return nullptr;
    }

    FakeWin32 system;
    FakeEngines engines{system};
};

// Start, first frame, close: the order of the whole run and its exit code.
TEST_F(RunnerRun, StartsHiddenShowsAtTheFirstFrameAndEndsWithZeroWhenClosed)
{
    system.argv = std::vector<WideString>{RUNNER_WIDE("tillora"), RUNNER_WIDE("--admin")};
    // Zero selects dark mode, which shows up below as "DwmSetWindowAttribute main 20 1".
    system.appsUseLightTheme = 0;
    int step = 0;
    // Runs each time the loop finds the queue empty. Only the first turn acts: it draws the frame
    // and posts WM_CLOSE. Later turns add nothing, so the loop can end.
    system.idle = [&] {
        const HWND window = mainWindow();
        if (step++ == 0) {
            EXPECT_FALSE(system.windows[window].visible) << "shown before the first frame";
            engines.drawFrame();
            EXPECT_TRUE(system.windows[window].visible);
            system.post(window, WM_CLOSE);
        }
    };
    EXPECT_EQ(RunnerStartup::run(system, engines, RecordingPlugins::entries()), 0);

    ASSERT_EQ(engines.projects.size(), 1u);
    const EngineProject &project = engines.projects.front();
    // The program name is left out of what the engine receives.
    EXPECT_EQ(project.arguments, std::vector<std::string>{"--admin"});
    EXPECT_EQ(project.appLibraryPath, RUNNER_WIDE("data\\app.so"));
    EXPECT_EQ(project.icuDataPath, RUNNER_WIDE("data\\icudtl.dat"));
    EXPECT_TRUE(project.entryPoint.empty());

    // Each entry is the beginning of a log line, and other calls may lie between two entries. The
    // engine starts only after the window exists, and the window is shown only after the view is
    // attached and a frame drawn. At the end the class is unregistered after CoUninitialize.
    const std::vector<std::string> order = {
        "AttachConsole",
        "CoInitializeEx 0x2",
        "CommandLineToArgvW",
        "RegisterClassW RUNNER_WIN32_WINDOW style=3 icon=101",
        "MonitorFromPoint 10,10 flags=2",
        "CreateWindowExW RUNNER_WIN32_WINDOW \"Vendalia POS\" ex=0 style=0xcf0000 at 10,10 "
        "1280x720",
        "DwmSetWindowAttribute main 20 1",
        "engine starts 1280x720",
        "registrarFor DeepLinkPlugin",
        "register DeepLinkPlugin as deep links",
        "registrarFor FileDialogPlugin",
        "register FileDialogPlugin as file dialogs",
        "registrarFor PrintPlugin",
        "register PrintPlugin as printing",
        "registrarFor SharePlugin",
        "register SharePlugin as sharing",
        "registrarFor UrlOpenPlugin",
        "register UrlOpenPlugin as url opening",
        "SetParent view main",
        "onNextFrame",
        "forceRedraw",
        "ShowWindow main 1",
        "DestroyWindow main",
        "engine ends",
        "PostQuitMessage 0",
        "CoUninitialize",
        "UnregisterClassW RUNNER_WIN32_WINDOW",
    };
    std::size_t at = 0;
    for (const std::string &expected : order) {
        // The search starts just behind the previous match, so a call that happened too early does
        // not count. rfind with position 0 tests only the start of the line.
        const auto found =
            std::find_if(system.calls.begin() + at, system.calls.end(),
                         [&](const std::string &call) { return call.rfind(expected, 0) == 0; });
        // Must stop the test: going on after a miss would move `at` past the end of the log.
        ASSERT_NE(found, system.calls.end()) << "missing or out of order: " << expected;
        at = std::size_t(found - system.calls.begin()) + 1;
    }
    EXPECT_EQ(system.callsStartingWith("registrarFor").size(), 5u);
    // The ordered search skips over extra calls, so repeats have to be ruled out by counting.
    for (const char *once : {"ShowWindow", "DestroyWindow", "engine starts", "PostQuitMessage",
                             "RegisterClassW", "UnregisterClassW"})
        EXPECT_EQ(system.callsStartingWith(once).size(), 1u) << once;
}

TEST_F(RunnerRun, AnEngineThatCannotStartEndsWithOneAndLeavesNoWindow)
{
    engines.startFails = true;
    EXPECT_EQ(RunnerStartup::run(system, engines, RecordingPlugins::entries()), 1);
    EXPECT_NE(system.indexOf("stderr: Failed to create view controller."), std::size_t(-1));
    EXPECT_TRUE(system.callsStartingWith("registrarFor").empty());
    EXPECT_TRUE(system.callsStartingWith("ShowWindow").empty());
    EXPECT_TRUE(system.callsStartingWith("CoUninitialize").empty());
    // The window was created before the engine failed, so this path has to destroy it; its entry
    // remains readable in the fake.
    EXPECT_FALSE(system.windows[mainWindow()].alive);
    EXPECT_EQ(system.callsStartingWith("DestroyWindow").size(), 1u);
    // The class goes with the last window object, which must therefore be gone when run returns.
    EXPECT_FALSE(Win32Window::classRegistered());
}

TEST_F(RunnerRun, AWindowThatCannotBeCreatedEndsWithOne)
{
    system.failCreateWindow = true;
    EXPECT_EQ(RunnerStartup::run(system, engines, RecordingPlugins::entries()), 1);
    // The window comes first, so without one no project is handed to an engine.
    EXPECT_TRUE(engines.projects.empty());
    // No handle was obtained, so there is nothing to destroy, and the message loop must not be
    // entered.
    EXPECT_TRUE(system.callsStartingWith("DestroyWindow").empty());
    EXPECT_TRUE(system.callsStartingWith("GetMessageW").empty());
}
