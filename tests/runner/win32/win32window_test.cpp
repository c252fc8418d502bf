/*
 * Tests the base window on its own, through a subclass that only records calls to its overrides.
 * The cases follow a window's life: scaling and creation, binding the object to its handle,
 * messages, content, and closing. Many tests note the length of the log before an action and
 * compare only the lines added after it. Registration of the window class and the count of live
 * windows are static state shared by all windows, so each test must leave no window behind.
 */
#include "fakewin32.h"
#include "win32window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A base window with a content child, counting the calls of its overrides.
class ProbeWindow : public Win32Window
{
public:
    // Keeps its own reference to the fake for logging; the fake must outlive the window.
    explicit ProbeWindow(FakeWin32 &system) : Win32Window(system), m_system(system) {}
    ~ProbeWindow() override = default;
    int released = 0;
    // Set to false before Create to make the content refuse, which makes Create return false.
    bool contentAccepted = true;

protected:
    bool CreateContent() override
    {
        // Logged before answering, so a test can tell a refusal from never having been asked.
        m_system.log("CreateContent");
        return contentAccepted;
    }
    void ReleaseContent() override { ++released; }

private:
    FakeWin32 &m_system;
};

constexpr POINT origin{10, 10};
constexpr POINT size{1280, 720};
const WideString title = RUNNER_WIDE("Vendalia POS");

class Win32WindowTest : public ::testing::Test
{
protected:
    // Windows are local to the test bodies and so are destroyed before this check; a count above
    // zero means one was leaked.
    void TearDown() override { EXPECT_EQ(Win32Window::liveWindowCount(), 0); }
    FakeWin32 system;
};

} // namespace

TEST_F(Win32WindowTest, ScalesTheLogicalGeometryToTheMonitorsDpi)
{
    struct Case
    {
        UINT dpi;
        std::string created;
    };
    // Values are multiplied by dpi / 96 and fractions dropped: at 120, 10 becomes 12.5 and then
    // 12, while 1280 becomes 1600. At 168 the factor is 1.75, so 10 gives 17.5 and then 17.
    const std::vector<Case> cases = {
        {96, "at 10,10 1280x720"},
        {120, "at 12,12 1600x900"},
        {144, "at 15,15 1920x1080"},
        {168, "at 17,17 2240x1260"},
    };
    for (const Case &c : cases) {
        // Declared before the window so that it is destroyed after it. The window's end also
        // unregisters the class, so the next case starts afresh with a new fake.
        FakeWin32 at;
        at.dpi = c.dpi;
        ProbeWindow window(at);
        ASSERT_TRUE(window.Create(title, origin, size)) << c.dpi;
        const auto created = at.callsStartingWith("CreateWindowExW");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_NE(created.front().find(c.created), std::string::npos)
            << c.dpi << ": " << created.front();
        // The monitor is chosen from the unscaled origin, the nearest one.
        EXPECT_EQ(at.callsStartingWith("MonitorFromPoint"),
                  std::vector<std::string>{"MonitorFromPoint 10,10 flags=2"});
        // Creating and showing are separate steps; the window must stay hidden until it is shown
        // explicitly.
        EXPECT_FALSE(at.windows[window.handle()].visible) << "created visible";
    }
    EXPECT_EQ(Win32Window::scaleToDpi(10, 120), 12);
    // Rounding goes towards zero, so -12.5 becomes -12 and not -13.
    EXPECT_EQ(Win32Window::scaleToDpi(-10, 120), -12);
}

TEST_F(Win32WindowTest, RegistersTheClassOnceAndUnregistersItWithTheLastWindow)
{
    auto first = std::make_unique<ProbeWindow>(system);
    auto second = std::make_unique<ProbeWindow>(system);
    ASSERT_TRUE(first->Create(title, origin, size));
    ASSERT_TRUE(second->Create(title, origin, size));
    EXPECT_EQ(system.callsStartingWith("RegisterClassW").size(), 1u);
    EXPECT_TRUE(Win32Window::classRegistered());

    first.reset();
    // One window object is still alive and needs the class.
    EXPECT_TRUE(system.callsStartingWith("UnregisterClassW").empty());
    second.reset();
    EXPECT_EQ(system.callsStartingWith("UnregisterClassW").size(), 1u);
    EXPECT_FALSE(Win32Window::classRegistered());

    // Registration must work again after the class was removed, not just once per process.
    ProbeWindow later(system);
    ASSERT_TRUE(later.Create(title, origin, size));
    EXPECT_EQ(system.callsStartingWith("RegisterClassW").size(), 2u);
}

TEST_F(Win32WindowTest, CreatingAgainDestroysTheFormerWindowFirst)
{
    ProbeWindow window(system);
    ASSERT_TRUE(window.Create(title, origin, size));
    // Saved because the second Create replaces the handle in the object.
    const HWND former = window.handle();
    ASSERT_TRUE(window.Create(title, origin, size));
    EXPECT_FALSE(system.windows[former].alive);
    EXPECT_NE(window.handle(), former);
    // The object itself lives through the change of handle, so the class stays registered.
    EXPECT_EQ(system.callsStartingWith("RegisterClassW").size(), 1u);
}

TEST_F(Win32WindowTest, BindsTheObjectAtNcCreateAndGivesEarlierMessagesTheDefault)
{
    ProbeWindow window(system);
    ASSERT_TRUE(window.Create(title, origin, size));
    // Message 0x24 arrives before WM_NCCREATE (0x81), when no object is stored with the handle
    // yet, so it can only get the default handling. WM_NCCREATE then stores the object, enables
    // scaling of the frame, and still goes on to the default procedure.
    const std::vector<std::string> binding = {
        "DefWindowProcW main 0x24", "SetWindowLongPtrW main -21", "EnableNonClientDpiScaling main",
        "DefWindowProcW main 0x81"};
    const std::size_t at = system.indexOf("DefWindowProcW main 0x24");
    // Must stop the test on failure, because `at` is used as an offset into the log below.
    ASSERT_NE(at, std::size_t(-1));
    EXPECT_EQ(std::vector<std::string>(system.calls.begin() + at,
                                       system.calls.begin() + at + binding.size()),
              binding);
    EXPECT_NE(window.handle(), nullptr);
}

TEST_F(Win32WindowTest, CreateFailsWhenTheWindowOrTheContentIsRefused)
{
    system.failCreateWindow = true;
    ProbeWindow refusedWindow(system);
    EXPECT_FALSE(refusedWindow.Create(title, origin, size));
    // Nothing that needs a handle may run after a refusal: neither the content nor the colour mode
    // is touched.
    EXPECT_TRUE(system.callsStartingWith("CreateContent").empty());
    EXPECT_TRUE(system.callsStartingWith("RegGetValueW").empty());

    FakeWin32 other;
    ProbeWindow refusedContent(other);
    refusedContent.contentAccepted = false;
    EXPECT_FALSE(refusedContent.Create(title, origin, size));
}

TEST_F(Win32WindowTest, FollowsTheAppColourModeInTheTitleBar)
{
    struct Case
    {
        std::optional<DWORD> appsUseLightTheme;
        std::vector<std::string> attributeCalls;
    };
    // The attribute value is the inverse of the setting: 0 (dark) gives 1, and any other number
    // gives 0, as the case with 2 shows. If the setting cannot be read, the title bar is left
    // alone.
    const std::vector<Case> cases = {
        {0, {"DwmSetWindowAttribute main 20 1"}},
        {1, {"DwmSetWindowAttribute main 20 0"}},
        {2, {"DwmSetWindowAttribute main 20 0"}},
        {std::nullopt, {}},
    };
    for (const Case &c : cases) {
        FakeWin32 at;
        at.appsUseLightTheme = c.appsUseLightTheme;
        ProbeWindow window(at);
        ASSERT_TRUE(window.Create(title, origin, size));
        EXPECT_EQ(at.callsStartingWith("DwmSetWindowAttribute"), c.attributeCalls);
        // The setting is read exactly once per creation, even when no attribute call follows.
        EXPECT_EQ(at.callsStartingWith("RegGetValueW"),
                  std::vector<std::string>{
                      "RegGetValueW HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\"
                      "Personalize AppsUseLightTheme flags=0x18"});
    }
    // A change of mode takes effect at the next colour message.
    FakeWin32 changing;
    changing.appsUseLightTheme = 1;
    ProbeWindow window(changing);
    ASSERT_TRUE(window.Create(title, origin, size));
    // Changing the setting does nothing by itself; it is read again when the message arrives.
    changing.appsUseLightTheme = 0;
    EXPECT_EQ(changing.send(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED), 0);
    EXPECT_EQ(changing.callsStartingWith("DwmSetWindowAttribute").back(),
              "DwmSetWindowAttribute main 20 1");
}

TEST_F(Win32WindowTest, HandlesEachMessageOfItsTable)
{
    struct Case
    {
        const char *what;
        UINT message;
        bool withContent;
        std::vector<std::string> effect;
    };
    // An empty effect means the message was handled without content to act on, and without a call
    // to the default procedure. The font change has no handling here and goes straight to the
    // default.
    const std::vector<Case> cases = {
        {"size with content", WM_SIZE, true, {"MoveWindow content 0,0 1280x720 repaint=1"}},
        {"size without content", WM_SIZE, false, {}},
        {"activate with content", WM_ACTIVATE, true, {"SetFocus content"}},
        {"activate without content", WM_ACTIVATE, false, {}},
        {"a font change is not the base's", WM_FONTCHANGE, true, {"DefWindowProcW main 0x1d"}},
    };
    for (const Case &c : cases) {
        FakeWin32 at;
        ProbeWindow window(at);
        ASSERT_TRUE(window.Create(title, origin, size));
        if (c.withContent)
            window.AttachContent(at.makeChild("content"));
        // Taken after attaching, because attaching also moves and focuses the content and those
        // lines must not count as the message's effect.
        const std::size_t before = at.calls.size();
        at.send(window.handle(), c.message);
        EXPECT_EQ(std::vector<std::string>(at.calls.begin() + before, at.calls.end()), c.effect)
            << c.what;
    }
}

TEST_F(Win32WindowTest, AttachingMakesTheContentTheFocusedChildThatFillsTheClientArea)
{
    ProbeWindow window(system);
    ASSERT_TRUE(window.Create(title, origin, size));
    const HWND content = system.makeChild("content");
    const std::size_t before = system.calls.size();
    window.AttachContent(content);
    // The order matters to this test: the content becomes a child first, then gets its size, then
    // the focus.
    EXPECT_EQ(std::vector<std::string>(system.calls.begin() + before, system.calls.end()),
              (std::vector<std::string>{"SetParent content main",
                                        "MoveWindow content 0,0 1280x720 repaint=1",
                                        "SetFocus content"}));
}

TEST_F(Win32WindowTest, TakesExactlyTheRectangleSuggestedAtADpiChange)
{
    ProbeWindow window(system);
    ASSERT_TRUE(window.Create(title, origin, size));
    window.AttachContent(system.makeChild("content"));
    // A RECT holds edges, not sizes, so right and bottom are the position plus 1920 and 1080.
    RECT suggested{2000, 40, 2000 + 1920, 40 + 1080};
    // Both halves of wParam are 0x90, which is 144 dpi. The suggested rectangle must be used as it
    // stands: scaling the original origin would give 15,15, but the window goes to 2000,40.
    system.send(window.handle(), WM_DPICHANGED, 0x00900090, reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(system.calls.back(), "SetWindowPos main after=null 2000,40 1920x1080 flags=0x14");
    // The content follows through the ordinary size message, which reads the new client area.
    system.send(window.handle(), WM_SIZE);
    EXPECT_EQ(system.calls.back(), "MoveWindow content 0,0 1920x1080 repaint=1");
}

TEST_F(Win32WindowTest, ClosingReleasesTheContentOnceAndQuitsOnlyWhenAsked)
{
    for (const bool quit : {false, true}) {
        FakeWin32 at;
        auto window = std::make_unique<ProbeWindow>(at);
        ASSERT_TRUE(window->Create(title, origin, size));
        window->SetQuitWhenClosed(quit);
        // Copied because closing clears the handle in the object.
        const HWND handle = window->handle();
        const int releasedBefore = window->released;
        at.send(handle, WM_CLOSE);
        // Closing leads to WM_DESTROY, whose handling must not call DestroyWindow again.
        EXPECT_EQ(at.callsStartingWith("DestroyWindow").size(), 1u) << "a second destroy";
        EXPECT_EQ(window->handle(), nullptr);
        // Compared with the count before closing, so releases during creation do not matter.
        EXPECT_EQ(window->released, releasedBefore + 1);
        EXPECT_EQ(at.callsStartingWith("PostQuitMessage").size(), quit ? 1u : 0u);
        // The object still lives: the class stays registered until it goes.
        EXPECT_TRUE(at.callsStartingWith("UnregisterClassW").empty());
        window.reset();
        // The handle was cleared when the window closed, so the destructor finds nothing left to
        // destroy.
        EXPECT_EQ(at.callsStartingWith("DestroyWindow").size(), 1u);
        EXPECT_EQ(at.callsStartingWith("UnregisterClassW").size(), 1u);
    }
}

TEST_F(Win32WindowTest, ShowNormalReportsWhetherTheWindowWasVisible)
{
    ProbeWindow window(system);
    ASSERT_TRUE(window.Create(title, origin, size));
    // The result is the state before the call, as with ShowWindow: false the first time, then
    // true.
    EXPECT_FALSE(window.ShowNormal());
    EXPECT_TRUE(window.ShowNormal());
    EXPECT_EQ(system.callsStartingWith("ShowWindow").front(), "ShowWindow main 1");
}
