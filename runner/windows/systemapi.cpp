/*
 * Carries out the runner's system calls by passing them to the global Win32 functions; the leading
 * :: is what keeps a method from calling itself. A few methods do more: they fill in fixed
 * arguments, supply a fallback, or look a function up at run time. Window creation, showing,
 * title-bar attributes and error lines are also written to an optional trace file, which is opened
 * by the constructor and closed by the destructor.
 */
#include "systemapi.h"

#include <dwmapi.h>
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <cstdarg>
#include <cstdlib>
#include <iostream>

SystemApi::SystemApi()
{
    // An unset or empty variable, or a file that cannot be opened, leaves m_trace null, and
    // tracing then does nothing. Append mode keeps the lines of earlier runs.
    if (const wchar_t *path = _wgetenv(L"VENDALIA_WIN32_TRACE"); path && *path)
        m_trace = _wfopen(path, L"a");
}

SystemApi::~SystemApi()
{
    if (m_trace)
        std::fclose(m_trace);
}

void SystemApi::trace(const char *format, ...)
{
    if (!m_trace)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(m_trace, format, arguments);
    va_end(arguments);
    std::fputc('\n', m_trace);
    // Flushed after each line, so another process can read it at once and it outlasts a crash of
    // this one.
    std::fflush(m_trace);
}

BOOL SystemApi::AttachConsole(DWORD processId)
{
    return ::AttachConsole(processId);
}

BOOL SystemApi::IsDebuggerPresent()
{
    return ::IsDebuggerPresent();
}

BOOL SystemApi::AllocConsole()
{
    return ::AllocConsole();
}

bool SystemApi::ReopenOnConsole(int descriptor)
{
    FILE *stream = nullptr;
    // Descriptor 1 selects stdout and any other value stderr. freopen_s gives 0 on success, which
    // becomes true.
    return freopen_s(&stream, "CONOUT$", "w", descriptor == 1 ? stdout : stderr) == 0;
}

void SystemApi::DuplicateDescriptor(int from, int to)
{
    // Asks the stream for its current descriptor instead of assuming it equals `from`, as a
    // reopened stream may have another number.
    _dup2(from == 1 ? _fileno(stdout) : _fileno(stderr), to);
}

void SystemApi::SynchroniseStreams()
{
    std::ios::sync_with_stdio();
}

HRESULT SystemApi::CoInitializeEx(void *reserved, DWORD flags)
{
    return ::CoInitializeEx(reserved, flags);
}

void SystemApi::CoUninitialize()
{
    ::CoUninitialize();
}

LPCWSTR SystemApi::GetCommandLineW()
{
    return ::GetCommandLineW();
}

LPWSTR *SystemApi::CommandLineToArgvW(LPCWSTR commandLine, int *count)
{
    return ::CommandLineToArgvW(commandLine, count);
}

void SystemApi::LocalFree(void *memory)
{
    ::LocalFree(memory);
}

int SystemApi::WideCharToMultiByte(UINT codePage, DWORD flags, const WideChar *text, int length,
                                   char *out, int outSize)
{
    // The last two arguments, a default character and its flag, must be null for UTF-8. With
    // outSize 0 the call only measures: a lone é with length -1 gives 3, two bytes and the
    // terminator.
    return ::WideCharToMultiByte(codePage, flags, text, length, out, outSize, nullptr, nullptr);
}

HINSTANCE SystemApi::GetModuleHandleW(LPCWSTR module)
{
    return ::GetModuleHandleW(module);
}

HICON SystemApi::LoadIconW(HINSTANCE instance, int resource)
{
    // The resource is named by number, which MAKEINTRESOURCEW packs into the pointer that
    // LoadIconW expects.
    return ::LoadIconW(instance, MAKEINTRESOURCEW(resource));
}

HCURSOR SystemApi::LoadArrowCursor()
{
    return ::LoadCursorW(nullptr, IDC_ARROW);
}

ATOM SystemApi::RegisterClassW(const WNDCLASSW *windowClass)
{
    return ::RegisterClassW(windowClass);
}

BOOL SystemApi::UnregisterClassW(LPCWSTR className, HINSTANCE instance)
{
    return ::UnregisterClassW(className, instance);
}

HMONITOR SystemApi::MonitorFromPoint(POINT point, DWORD flags)
{
    return ::MonitorFromPoint(point, flags);
}

// Gives the horizontal value only, since Windows reports the same effective DPI for both axes.
// When the query fails the answer is 96, which is 100 % scaling; 144 would be 150 %.
UINT SystemApi::GetDpiForMonitor(HMONITOR monitor)
{
    UINT x = 96, y = 96;
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)))
        return 96;
    return x;
}

HWND SystemApi::CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x,
                                int y, int width, int height, HWND parent, HINSTANCE instance,
                                void *parameter)
{
    // Traced before the call, so the line is there even if creation fails, and it precedes lines
    // caused by messages that creation sends.
    trace("CreateWindowExW style=0x%lx visible=%d at %d,%d size %dx%d",
          static_cast<unsigned long>(style), (style & WS_VISIBLE) ? 1 : 0, x, y, width, height);
    return ::CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, nullptr,
                             instance, parameter);
}

BOOL SystemApi::DestroyWindow(HWND window)
{
    return ::DestroyWindow(window);
}

LRESULT SystemApi::DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LONG_PTR SystemApi::SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    return ::SetWindowLongPtrW(window, index, value);
}

LONG_PTR SystemApi::GetWindowLongPtrW(HWND window, int index)
{
    return ::GetWindowLongPtrW(window, index);
}

// Looked up at run time because older Windows versions lack the function; linking to it directly
// would keep the program from starting there. The result tells whether the function exists, not
// whether the call succeeded.
bool SystemApi::EnableNonClientDpiScaling(HWND window)
{
    const HMODULE user32 = ::LoadLibraryA("User32.dll");
    if (!user32)
        return false;
    using Function = BOOL(WINAPI *)(HWND);
    const auto enable = reinterpret_cast<Function>(
        reinterpret_cast<void *>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    ::FreeLibrary(user32);
    return enable != nullptr;
}

BOOL SystemApi::GetClientRect(HWND window, RECT *rect)
{
    return ::GetClientRect(window, rect);
}

BOOL SystemApi::MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return ::MoveWindow(window, x, y, width, height, repaint);
}

BOOL SystemApi::SetWindowPos(HWND window, HWND after, int x, int y, int width, int height,
                             UINT flags)
{
    return ::SetWindowPos(window, after, x, y, width, height, flags);
}

HWND SystemApi::SetFocus(HWND window)
{
    return ::SetFocus(window);
}

HWND SystemApi::SetParent(HWND child, HWND parent)
{
    return ::SetParent(child, parent);
}

BOOL SystemApi::ShowWindow(HWND window, int command)
{
    trace("ShowWindow %d", command);
    return ::ShowWindow(window, command);
}

void SystemApi::PostQuitMessage(int exitCode)
{
    ::PostQuitMessage(exitCode);
}

LSTATUS SystemApi::RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, DWORD *data)
{
    // In bytes, and required on entry: a value longer than a DWORD is reported as an error instead
    // of being written past `data`.
    DWORD size = sizeof(DWORD);
    return ::RegGetValueW(key, subKey, value, flags, nullptr, data, &size);
}

HRESULT SystemApi::DwmSetWindowAttribute(HWND window, DWORD attribute, const void *value,
                                         DWORD size)
{
    // The value is read only when its size is that of a BOOL, so a shorter one is never read past
    // its end; other sizes are traced as -1.
    trace("DwmSetWindowAttribute %lu %d", static_cast<unsigned long>(attribute),
          size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1);
    return ::DwmSetWindowAttribute(window, attribute, value, size);
}

BOOL SystemApi::GetMessageW(MSG *message)
{
    // No window and no range: messages for every window of this thread are retrieved, as well as
    // those posted to the thread itself.
    return ::GetMessageW(message, nullptr, 0, 0);
}

BOOL SystemApi::TranslateMessage(const MSG *message)
{
    return ::TranslateMessage(message);
}

LRESULT SystemApi::DispatchMessageW(const MSG *message)
{
    return ::DispatchMessageW(message);
}

void SystemApi::WriteError(const char *line)
{
    // Traced first, so the line is kept even when stderr leads nowhere.
    trace("stderr: %s", line);
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}
