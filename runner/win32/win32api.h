#pragma once

#include "win32types.h"

// The Windows calls the runner makes, one virtual per call with the system's name and parameters.
// SystemApi forwards each to Windows; the tests on Linux use a fake that records the calls and
// plays the part of the window manager (it sends WM_NCCREATE and WM_DESTROY like the system does).
class Win32Api
{
public:
    virtual ~Win32Api() = default;

    // The process: console, COM, the command line.
    virtual BOOL AttachConsole(DWORD processId) = 0;
    virtual BOOL IsDebuggerPresent() = 0;
    virtual BOOL AllocConsole() = 0;
    // freopen_s of standard output (1) or standard error (2) on "CONOUT$" in mode "w".
    virtual bool ReopenOnConsole(int descriptor) = 0;
    virtual void DuplicateDescriptor(int from, int to) = 0;
    // Keeps the buffered C++ streams in step with the C streams, the engine's included.
    virtual void SynchroniseStreams() = 0;
    virtual HRESULT CoInitializeEx(void *reserved, DWORD flags) = 0;
    virtual void CoUninitialize() = 0;
    virtual LPCWSTR GetCommandLineW() = 0;
    virtual LPWSTR *CommandLineToArgvW(LPCWSTR commandLine, int *count) = 0;
    virtual void LocalFree(void *memory) = 0;
    virtual int WideCharToMultiByte(UINT codePage, DWORD flags, const WideChar *text, int length,
                                    char *out, int outSize) = 0;

    // The window class.
    virtual HINSTANCE GetModuleHandleW(LPCWSTR module) = 0;
    virtual HICON LoadIconW(HINSTANCE instance, int resource) = 0;
    virtual HCURSOR LoadArrowCursor() = 0;
    virtual ATOM RegisterClassW(const WNDCLASSW *windowClass) = 0;
    virtual BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) = 0;

    // Monitors and windows.
    virtual HMONITOR MonitorFromPoint(POINT point, DWORD flags) = 0;
    virtual UINT GetDpiForMonitor(HMONITOR monitor) = 0;
    virtual HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style,
                                 int x, int y, int width, int height, HWND parent,
                                 HINSTANCE instance, void *parameter) = 0;
    virtual BOOL DestroyWindow(HWND window) = 0;
    virtual LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) = 0;
    virtual LONG_PTR GetWindowLongPtrW(HWND window, int index) = 0;
    // "EnableNonClientDpiScaling" looked up in User32 at run time; false when it is not there.
    virtual bool EnableNonClientDpiScaling(HWND window) = 0;
    virtual BOOL GetClientRect(HWND window, RECT *rect) = 0;
    virtual BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) = 0;
    virtual BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height,
                              UINT flags) = 0;
    virtual HWND SetFocus(HWND window) = 0;
    virtual HWND SetParent(HWND child, HWND parent) = 0;
    virtual BOOL ShowWindow(HWND window, int command) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;

    // Theme.
    virtual LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags,
                                 DWORD *data) = 0;
    virtual HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, const void *value,
                                          DWORD size) = 0;

    // The message loop.
    virtual BOOL GetMessageW(MSG *message) = 0;
    virtual BOOL TranslateMessage(const MSG *message) = 0;
    virtual LRESULT DispatchMessageW(const MSG *message) = 0;

    // A line to standard error ("Failed to create view controller.").
    virtual void WriteError(const char *line) = 0;
};
