/*
 * Keeps a small desktop in memory, so that tests can run the runner's code and then compare what
 * it did. A test sets the answer fields, runs the code, and looks at `calls` and `windows`
 * afterwards. Messages reach a window procedure at once through `send`, or later through `queue`,
 * which `post` fills and the message loop empties. When the queue runs dry, `idle` gives the test
 * its turn to act. Each instance has its own log, windows and queue, so one test can use several
 * fakes.
 */
#pragma once

#include "win32api.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A recording stand-in for Windows: every call is written to `calls` as one line, and the fake
// plays the window manager's part (CreateWindowExW sends WM_NCCREATE to the class's procedure,
// DestroyWindow sends WM_DESTROY, DispatchMessageW calls the procedure).
class FakeWin32 : public Win32Api
{
public:
    struct Window
    {
        std::string className;
        std::string title;
        int x = 0, y = 0, width = 0, height = 0;
        HWND parent = nullptr;
        bool visible = false;
        // A destroyed window keeps its entry in `windows` with this flag cleared, so tests can
        // still look it up by its old handle.
        bool alive = true;
        LONG_PTR userData = 0;
        WNDPROC procedure = nullptr;
    };

    // What the system answers.
    BOOL parentConsole = FALSE;
    BOOL debugger = FALSE;
    BOOL allocConsole = TRUE;
    // When false, each ReopenOnConsole is expected to be followed by a DuplicateDescriptor call
    // for the same descriptor.
    bool reopenWorks = true;
    // The first element is the program name; nullopt stands for a command line that cannot be
    // split.
    std::optional<std::vector<WideString>> argv = std::vector<WideString>{RUNNER_WIDE("tillora")};
    // 96 is the unscaled value: at this setting logical and physical sizes are equal.
    UINT dpi = 96;
    // The registry value, where 0 means dark; nullopt stands for a value that cannot be read.
    std::optional<DWORD> appsUseLightTheme;
    bool failCreateWindow = false;

    std::vector<std::string> calls;
    std::map<HWND, Window> windows;
    std::deque<MSG> queue;
    // Run when GetMessageW finds the queue empty; an empty queue after it ends the loop.
    std::function<void()> idle;

    void log(std::string line) { calls.push_back(std::move(line)); }
    // The calls whose line starts with `prefix`, in order.
    std::vector<std::string> callsStartingWith(const std::string &prefix) const;
    // The position in `calls` of a line starting with `prefix`; std::size_t(-1) means there is
    // none.
    std::size_t indexOf(const std::string &prefix) const;
    HWND makeChild(const std::string &name);
    LRESULT send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Only queues the message, with both parameters zero; nothing runs until the message loop
    // takes it out.
    void post(HWND window, UINT message) { queue.push_back(MSG{window, message, 0, 0}); }
    static std::string narrow(const WideChar *text);

    BOOL AttachConsole(DWORD processId) override;
    BOOL IsDebuggerPresent() override;
    BOOL AllocConsole() override;
    bool ReopenOnConsole(int descriptor) override;
    void DuplicateDescriptor(int from, int to) override;
    void SynchroniseStreams() override;
    HRESULT CoInitializeEx(void *reserved, DWORD flags) override;
    void CoUninitialize() override;
    LPCWSTR GetCommandLineW() override;
    LPWSTR *CommandLineToArgvW(LPCWSTR commandLine, int *count) override;
    void LocalFree(void *memory) override;
    int WideCharToMultiByte(UINT codePage, DWORD flags, const WideChar *text, int length, char *out,
                            int outSize) override;
    HINSTANCE GetModuleHandleW(LPCWSTR module) override;
    HICON LoadIconW(HINSTANCE instance, int resource) override;
    HCURSOR LoadArrowCursor() override;
    ATOM RegisterClassW(const WNDCLASSW *windowClass) override;
    BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) override;
    HMONITOR MonitorFromPoint(POINT point, DWORD flags) override;
    UINT GetDpiForMonitor(HMONITOR monitor) override;
    HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                         int width, int height, HWND parent, HINSTANCE instance,
                         void *parameter) override;
    BOOL DestroyWindow(HWND window) override;
    LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) override;
    LONG_PTR GetWindowLongPtrW(HWND window, int index) override;
    bool EnableNonClientDpiScaling(HWND window) override;
    BOOL GetClientRect(HWND window, RECT *rect) override;
    BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) override;
    BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height,
                      UINT flags) override;
    HWND SetFocus(HWND window) override;
    HWND SetParent(HWND child, HWND parent) override;
    BOOL ShowWindow(HWND window, int command) override;
    void PostQuitMessage(int exitCode) override;
    LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags,
                         DWORD *data) override;
    HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, const void *value,
                                  DWORD size) override;
    BOOL GetMessageW(MSG *message) override;
    BOOL TranslateMessage(const MSG *message) override;
    LRESULT DispatchMessageW(const MSG *message) override;
    void WriteError(const char *line) override;

private:
    std::map<std::string, WNDCLASSW> m_classes;
    // Hold the characters and the pointer array that CommandLineToArgvW hands out; the strings
    // must not move while the pointers are in use.
    std::vector<std::vector<WideChar>> m_argvStrings;
    std::vector<LPWSTR> m_argvPointers;
    WideString m_commandLine = RUNNER_WIDE("tillora");
    // Starts above zero so that no handle given out equals nullptr.
    std::uintptr_t m_nextHandle = 0x100;
    // Log lines name windows as "main" or "content" instead of printing handles, which keeps the
    // expected text independent of handle values.
    std::string nameOf(HWND window) const;
};
