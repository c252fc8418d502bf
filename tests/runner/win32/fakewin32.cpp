/*
 * Plays the part of Windows for the code under test: calls are logged in order, apart from some
 * plain queries, and just enough state is kept in memory to answer later ones. A created window
 * takes its procedure from its registered class, and messages reach that procedure through send(),
 * directly or by way of the queue that GetMessageW() drains. Handles are made-up numbers looked up
 * in the windows map. Outcomes such as a missing console or a failed window creation are read from
 * fields.
 */
#include "fakewin32.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

std::string hex(std::uintptr_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%zx", std::size_t(value));
    return text;
}

// The lead byte tells the length and each following byte carries six bits: U+00F1 becomes C3 B1,
// U+20AC becomes E2 82 AC. Surrogates must be joined or replaced by the caller.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

// For log lines and class names only: a unit outside ASCII becomes '?', so a surrogate pair gives
// two. Null gives an empty string.
std::string FakeWin32::narrow(const WideChar *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? char(*text) : '?';
    return out;
}

std::vector<std::string> FakeWin32::callsStartingWith(const std::string &prefix) const
{
    std::vector<std::string> out;
    for (const std::string &call : calls)
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

std::size_t FakeWin32::indexOf(const std::string &prefix) const
{
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0)
            return i;
    // No match gives the largest size_t, which compares as later than any real index; a test of
    // order should also check that the call was found.
    return std::size_t(-1);
}

// Children go by the name given to makeChild() and other known windows are "main". A destroyed
// window keeps its record, so it is still named; an unknown handle is shown as a number.
std::string FakeWin32::nameOf(HWND window) const
{
    if (!window)
        return "null";
    const auto it = windows.find(window);
    if (it == windows.end())
        return hex(reinterpret_cast<std::uintptr_t>(window));
    return it->second.className == "child" ? it->second.title : "main";
}

HWND FakeWin32::makeChild(const std::string &name)
{
    // Shares its counter with CreateWindowExW(), so child and main windows never get the same
    // handle. The record has no procedure, so send() answers 0 for it.
    const HWND window = reinterpret_cast<HWND>(m_nextHandle++);
    Window record;
    record.className = "child";
    record.title = name;
    windows[window] = record;
    return window;
}

LRESULT FakeWin32::send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto it = windows.find(window);
    if (it == windows.end() || !it->second.procedure)
        return 0;
    return it->second.procedure(window, message, wParam, lParam);
}

BOOL FakeWin32::AttachConsole(DWORD processId)
{
    log("AttachConsole " + hex(processId));
    return parentConsole;
}

BOOL FakeWin32::IsDebuggerPresent()
{
    log("IsDebuggerPresent");
    return debugger;
}

BOOL FakeWin32::AllocConsole()
{
    log("AllocConsole");
    return allocConsole;
}

// Only logged and answered from a field: the test process's own output is not redirected.
bool FakeWin32::ReopenOnConsole(int descriptor)
{
    log("freopen_s CONOUT$ " + std::to_string(descriptor));
    return reopenWorks;
}

void FakeWin32::DuplicateDescriptor(int from, int to)
{
    log("_dup2 " + std::to_string(from) + " " + std::to_string(to));
}

void FakeWin32::SynchroniseStreams()
{
    log("sync streams");
}

HRESULT FakeWin32::CoInitializeEx(void *, DWORD flags)
{
    log("CoInitializeEx " + hex(flags));
    return 0;
}

void FakeWin32::CoUninitialize()
{
    log("CoUninitialize");
}

LPCWSTR FakeWin32::GetCommandLineW()
{
    log("GetCommandLineW");
    return m_commandLine.c_str();
}

LPWSTR *FakeWin32::CommandLineToArgvW(LPCWSTR, int *count)
{
    log("CommandLineToArgvW");
    // With argv unset the call fails, and *count is left as it was.
    if (!argv)
        return nullptr;
    m_argvStrings.clear();
    m_argvPointers.clear();
    // The strings belong to this object and each gets its closing zero here. They last until the
    // next successful call, as LocalFree() only logs.
    for (const WideString &argument : *argv)
        m_argvStrings.emplace_back(argument.begin(), argument.end()).push_back(0);
    // Pointers are taken in a second pass, once the list has stopped growing, because growth may
    // move the strings.
    for (auto &argument : m_argvStrings)
        m_argvPointers.push_back(argument.data());
    *count = int(m_argvPointers.size());
    return m_argvPointers.data();
}

void FakeWin32::LocalFree(void *)
{
    log("LocalFree");
}

// The system's conversion: with WC_ERR_INVALID_CHARS an unpaired surrogate fails the whole call
// (0); without an output buffer the byte count is returned.
int FakeWin32::WideCharToMultiByte(UINT codePage, DWORD flags, const WideChar *text, int length,
                                   char *out, int outSize)
{
    // The length must be given: a negative one, which Windows takes to mean zero-terminated text,
    // is refused here.
    if (codePage != CP_UTF8 || length < 0)
        return 0;
    std::string utf8;
    for (int i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The second unit is then skipped, as it is already used.
            appendUtf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            if (flags & WC_ERR_INVALID_CHARS)
                return 0;
            // Without the flag a lone surrogate becomes the replacement character, three bytes
            // long.
            appendUtf8(utf8, 0xFFFD);
        } else {
            appendUtf8(utf8, unit);
        }
    }
    // Empty text also gives 0 here, the same answer as a failure.
    if (outSize == 0)
        return int(utf8.size());
    // A buffer that is too small gets nothing written, not a cut-off text. No closing zero is
    // counted or added in either case.
    if (outSize < int(utf8.size()))
        return 0;
    std::copy(utf8.begin(), utf8.end(), out);
    return int(utf8.size());
}

HINSTANCE FakeWin32::GetModuleHandleW(LPCWSTR)
{
    return reinterpret_cast<HINSTANCE>(std::uintptr_t(0x400000));
}

HICON FakeWin32::LoadIconW(HINSTANCE, int resource)
{
    log("LoadIconW " + std::to_string(resource));
    // The resource number serves as the handle, so the "icon=" part of the RegisterClassW() line
    // shows which icon was loaded.
    return reinterpret_cast<HICON>(std::uintptr_t(resource));
}

HCURSOR FakeWin32::LoadArrowCursor()
{
    return reinterpret_cast<HCURSOR>(std::uintptr_t(0x7f00));
}

ATOM FakeWin32::RegisterClassW(const WNDCLASSW *windowClass)
{
    const std::string name = narrow(windowClass->lpszClassName);
    log("RegisterClassW " + name + " style=" + std::to_string(windowClass->style) +
        " icon=" + std::to_string(reinterpret_cast<std::uintptr_t>(windowClass->hIcon)));
    // A name already taken fails, as on Windows, until UnregisterClassW() frees it. The attempt is
    // logged before this check.
    if (m_classes.count(name))
        return 0;
    m_classes[name] = *windowClass;
    return 1;
}

BOOL FakeWin32::UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    const std::string name = narrow(className);
    log("UnregisterClassW " + name);
    return m_classes.erase(name) ? TRUE : FALSE;
}

HMONITOR FakeWin32::MonitorFromPoint(POINT point, DWORD flags)
{
    log("MonitorFromPoint " + std::to_string(point.x) + "," + std::to_string(point.y) +
        " flags=" + std::to_string(flags));
    // One monitor answers for every point, and GetDpiForMonitor() gives the dpi field whichever
    // handle it gets.
    return reinterpret_cast<HMONITOR>(std::uintptr_t(0x1));
}

UINT FakeWin32::GetDpiForMonitor(HMONITOR)
{
    return dpi;
}

HWND FakeWin32::CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x,
                                int y, int width, int height, HWND parent, HINSTANCE,
                                void *parameter)
{
    const std::string name = narrow(className);
    log("CreateWindowExW " + name + " \"" + narrow(title) + "\" ex=" + std::to_string(exStyle) +
        " style=" + hex(style) + " at " + std::to_string(x) + "," + std::to_string(y) + " " +
        std::to_string(width) + "x" + std::to_string(height));
    // The class must be registered first; an unknown one fails just as failCreateWindow does.
    const auto cls = m_classes.find(name);
    if (failCreateWindow || cls == m_classes.end())
        return nullptr;
    const HWND window = reinterpret_cast<HWND>(m_nextHandle++);
    Window record;
    record.className = name;
    record.title = narrow(title);
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.parent = parent;
    record.procedure = cls->second.lpfnWndProc;
    // Stored before the first message, because the procedure may already call back with this
    // handle, for instance to set its user data.
    windows[window] = record;
    // A message that comes before WM_NCCREATE, as the system sends WM_GETMINMAXINFO.
    record.procedure(window, 0x0024, 0, 0);
    CREATESTRUCTW creation{};
    creation.lpCreateParams = parameter;
    // The creation parameter travels in CREATESTRUCTW, where a procedure can pick up its object.
    // The procedure's answer is not looked at.
    record.procedure(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&creation));
    return window;
}

BOOL FakeWin32::DestroyWindow(HWND window)
{
    log("DestroyWindow " + nameOf(window));
    const auto it = windows.find(window);
    if (it == windows.end() || !it->second.alive)
        return FALSE;
    // Marked dead before WM_DESTROY is sent, so a nested DestroyWindow() returns FALSE and does
    // not send the message again.
    it->second.alive = false;
    if (it->second.procedure)
        it->second.procedure(window, WM_DESTROY, 0, 0);
    // Cleared only after WM_DESTROY, so the procedure can still reach its object while handling
    // it; later messages find 0.
    it->second.userData = 0;
    return TRUE;
}

LRESULT FakeWin32::DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM)
{
    log("DefWindowProcW " + nameOf(window) + " " + hex(message));
    // The default answer to WM_CLOSE destroys the window, which sends WM_DESTROY before this call
    // returns.
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return message == WM_NCCREATE ? TRUE : 0;
}

LONG_PTR FakeWin32::SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    log("SetWindowLongPtrW " + nameOf(window) + " " + std::to_string(index));
    if (index != GWLP_USERDATA)
        return 0;
    // Returns the previous value, as Windows does.
    return std::exchange(windows[window].userData, value);
}

LONG_PTR FakeWin32::GetWindowLongPtrW(HWND window, int index)
{
    const auto it = windows.find(window);
    // Not logged. An unknown window reads as 0, the same as one whose user data was never set.
    return index == GWLP_USERDATA && it != windows.end() ? it->second.userData : 0;
}

bool FakeWin32::EnableNonClientDpiScaling(HWND window)
{
    log("EnableNonClientDpiScaling " + nameOf(window));
    return true;
}

BOOL FakeWin32::GetClientRect(HWND window, RECT *rect)
{
    const auto it = windows.find(window);
    if (it == windows.end())
        return FALSE;
    *rect = RECT{0, 0, it->second.width, it->second.height};
    return TRUE;
}

// Only logged: the record keeps its old size, so GetClientRect() does not change after this call.
BOOL FakeWin32::MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    log("MoveWindow " + nameOf(window) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
        std::to_string(width) + "x" + std::to_string(height) +
        " repaint=" + std::to_string(repaint));
    return TRUE;
}

// Stores the new place and size, which GetClientRect() then reports with no frame taken off. No
// WM_SIZE follows; it has to be sent separately.
BOOL FakeWin32::SetWindowPos(HWND window, HWND after, int x, int y, int width, int height,
                             UINT flags)
{
    log("SetWindowPos " + nameOf(window) + " after=" + nameOf(after) + " " + std::to_string(x) +
        "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height) +
        " flags=" + hex(flags));
    auto &record = windows[window];
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    return TRUE;
}

HWND FakeWin32::SetFocus(HWND window)
{
    log("SetFocus " + nameOf(window));
    return nullptr;
}

HWND FakeWin32::SetParent(HWND child, HWND parent)
{
    log("SetParent " + nameOf(child) + " " + nameOf(parent));
    windows[child].parent = parent;
    return nullptr;
}

BOOL FakeWin32::ShowWindow(HWND window, int command)
{
    log("ShowWindow " + nameOf(window) + " " + std::to_string(command));
    auto &record = windows[window];
    // The answer is whether the window was visible before, so the first call gives FALSE. Any
    // command marks it visible.
    return std::exchange(record.visible, true) ? TRUE : FALSE;
}

void FakeWin32::PostQuitMessage(int exitCode)
{
    log("PostQuitMessage " + std::to_string(exitCode));
    // Goes to the end of the queue, so messages already waiting are handed out before the loop
    // ends.
    queue.push_back(MSG{nullptr, WM_QUIT, WPARAM(exitCode), 0});
}

LSTATUS FakeWin32::RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, DWORD *data)
{
    log("RegGetValueW " + std::string(key == HKEY_CURRENT_USER ? "HKCU" : "?") + "\\" +
        narrow(subKey) + " " + narrow(value) + " flags=" + hex(flags));
    // An unset value stands for a missing registry entry: *data stays untouched and the caller's
    // fallback applies.
    if (!appsUseLightTheme)
        return ERROR_FILE_NOT_FOUND;
    *data = *appsUseLightTheme;
    return ERROR_SUCCESS;
}

HRESULT FakeWin32::DwmSetWindowAttribute(HWND window, DWORD attribute, const void *value,
                                         DWORD size)
{
    // The value is read only when its size is that of a BOOL; otherwise -1 is logged.
    const BOOL flag = size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1;
    log("DwmSetWindowAttribute " + nameOf(window) + " " + std::to_string(attribute) + " " +
        std::to_string(flag));
    return 0;
}

BOOL FakeWin32::GetMessageW(MSG *message)
{
    // The idle hook lets a test act once the queue has run dry. It may queue more messages, which
    // this same call then picks up.
    if (queue.empty() && idle)
        idle();
    // The real call would wait here. Returning FALSE ends the loop so a test cannot hang, and the
    // log line tells this ending from a WM_QUIT.
    if (queue.empty()) {
        log("GetMessageW found nothing more");
        return FALSE;
    }
    *message = queue.front();
    queue.pop_front();
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL FakeWin32::TranslateMessage(const MSG *)
{
    return TRUE;
}

LRESULT FakeWin32::DispatchMessageW(const MSG *message)
{
    return send(message->hwnd, message->message, message->wParam, message->lParam);
}

void FakeWin32::WriteError(const char *line)
{
    log(std::string("stderr: ") + line);
}
