/*
 * Declares the implementation of Win32Api that acts on the running system, so code written against
 * that interface can work without calling Windows directly. Its only state of its own is the trace
 * file; everything else lives in Windows. Results and error codes are mostly handed back as they
 * come, so the caller checks them and releases what it was given.
 */
#pragma once

#include "win32api.h"

#include <cstdio>

// Win32Api over the real system. When VENDALIA_WIN32_TRACE names a file, the window calls that the
// smoke test reads (creation, title-bar attribute, showing) are appended to it, one line each.
class SystemApi : public Win32Api
{
public:
    SystemApi();
    ~SystemApi() override;

    BOOL AttachConsole(DWORD processId) override;
    BOOL IsDebuggerPresent() override;
    BOOL AllocConsole() override;
    // `descriptor` is 1 for standard output; any other value means standard error.
    bool ReopenOnConsole(int descriptor) override;
    void DuplicateDescriptor(int from, int to) override;
    void SynchroniseStreams() override;
    // Each successful call, S_FALSE included, needs one CoUninitialize on the same thread.
    HRESULT CoInitializeEx(void *reserved, DWORD flags) override;
    void CoUninitialize() override;
    LPCWSTR GetCommandLineW() override;
    // Yields null on failure. Otherwise the array and its strings are one block, which the caller
    // frees with a single LocalFree.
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
    // Gives 0 for WM_QUIT and -1 on an error, so a loop has to test for more than 0, not just for
    // nonzero.
    BOOL GetMessageW(MSG *message) override;
    BOOL TranslateMessage(const MSG *message) override;
    LRESULT DispatchMessageW(const MSG *message) override;
    void WriteError(const char *line) override;

private:
    // Takes a printf format, and the arguments must match it, as they are passed on unchecked. The
    // line end is added here.
    void trace(const char *format, ...);
    // Null while tracing is off; owned by this object.
    FILE *m_trace = nullptr;
};
