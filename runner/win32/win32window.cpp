/*
 * Connects a native window to its C++ object and keeps the content child filling the client area.
 * Create passes the object through CreateWindowExW; WM_NCCREATE stores it with the window, and
 * later messages are routed from there to the virtual HandleMessage. Destroy is reached from code
 * as well as from WM_DESTROY, so it has to bear being entered twice. The class registration and
 * the count of live objects are shared by all windows.
 */
#include "win32window.h"

namespace {

constexpr const WideChar *personalizeKey =
    RUNNER_WIDE("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
constexpr const WideChar *lightThemeValue = RUNNER_WIDE("AppsUseLightTheme");

} // namespace

Win32Window::Win32Window(Win32Api &api) : m_api(api)
{
    s_procedureApi = &api;
    ++s_liveWindowCount;
}

// The count drops before Destroy, so the last object sees zero there and unregisters the class.
Win32Window::~Win32Window()
{
    --s_liveWindowCount;
    Destroy();
}

// 96 DPI is a scale of 1: at 144 DPI 1280 becomes 1920, and at 120 DPI 10 gives 12.5, cut to 12.
int Win32Window::scaleToDpi(int logical, UINT dpi)
{
    const double scale = dpi / 96.0;
    return static_cast<int>(logical * scale);
}

bool Win32Window::Create(const WideString &title, POINT origin, POINT size)
{
    // Calling Create again replaces the window and content this object already had.
    Destroy();
    const HINSTANCE instance = m_api.GetModuleHandleW(nullptr);
    if (!s_classRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &Win32Window::WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.hIcon = m_api.LoadIconW(instance, RunnerIconResource);
        windowClass.hCursor = m_api.LoadArrowCursor();
        windowClass.lpszClassName = className;
        m_api.RegisterClassW(&windowClass);
        s_classRegistered = true;
    }
    const HMONITOR monitor = m_api.MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = m_api.GetDpiForMonitor(monitor);
    // Both position and size are scaled. The last argument, this, comes back in WM_NCCREATE, and
    // the style lacks WS_VISIBLE, so the window starts hidden.
    const HWND window = m_api.CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW,
                                              scaleToDpi(origin.x, dpi), scaleToDpi(origin.y, dpi),
                                              scaleToDpi(size.x, dpi), scaleToDpi(size.y, dpi),
                                              nullptr, instance, this);
    if (!window)
        return false;
    UpdateTheme(window);
    return CreateContent();
}

void Win32Window::Destroy()
{
    // Content is released while its parent window still exists.
    ReleaseContent();
    if (m_windowHandle) {
        // The member is cleared before the call because DestroyWindow sends WM_DESTROY at once;
        // the nested Destroy then finds null and does not destroy the window again.
        const HWND window = m_windowHandle;
        m_windowHandle = nullptr;
        m_api.DestroyWindow(window);
    }
    // Destroying the window re-enters here through WM_DESTROY; the class goes once.
    if (s_liveWindowCount == 0 && s_classRegistered) {
        m_api.UnregisterClassW(className, nullptr);
        s_classRegistered = false;
    }
}

RECT Win32Window::ClientArea()
{
    RECT rect{};
    m_api.GetClientRect(m_windowHandle, &rect);
    return rect;
}

void Win32Window::AttachContent(HWND content)
{
    // Remembered so that later WM_SIZE and WM_ACTIVATE messages can resize the child and give it
    // the focus.
    m_childContent = content;
    m_api.SetParent(content, m_windowHandle);
    const RECT rect = ClientArea();
    m_api.MoveWindow(content, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     TRUE);
    m_api.SetFocus(content);
}

bool Win32Window::ShowNormal()
{
    return m_api.ShowWindow(m_windowHandle, SW_SHOWNORMAL) != 0;
}

void Win32Window::UpdateTheme(HWND window)
{
    // If the value cannot be read, the title bar keeps its present look; a stored 0 means dark.
    DWORD light = 0;
    if (m_api.RegGetValueW(HKEY_CURRENT_USER, personalizeKey, lightThemeValue, RRF_RT_REG_DWORD,
                           &light) != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    m_api.DwmSetWindowAttribute(window, RunnerDwmUseImmersiveDarkMode, &dark, sizeof(dark));
}

LRESULT Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        auto *self = static_cast<Win32Window *>(creation->lpCreateParams);
        self->m_api.SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_api.EnableNonClientDpiScaling(window);
        // Stored here rather than after CreateWindowExW returns, so messages sent during creation,
        // and then CreateContent, already have the handle.
        self->m_windowHandle = window;
        return self->m_api.DefWindowProcW(window, message, wParam, lParam);
    }
    // Messages before WM_NCCREATE find no object and get the default answer.
    Win32Api *api = s_procedureApi;
    auto *self = reinterpret_cast<Win32Window *>(api->GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self)
        return self->HandleMessage(window, message, wParam, lParam);
    return api->DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        // The system is already destroying the window, so clearing the handle keeps Destroy from
        // asking for it again while the content is still released.
        m_windowHandle = nullptr;
        Destroy();
        if (m_quitWhenClosed)
            m_api.PostQuitMessage(0);
        return 0;
    case WM_SIZE: {
        RECT rect{};
        m_api.GetClientRect(m_windowHandle, &rect);
        // Sizes can arrive before any content is attached, as during creation.
        if (m_childContent)
            m_api.MoveWindow(m_childContent, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, TRUE);
        return 0;
    }
    // Keyboard input belongs to the content, so the frame passes the focus on whenever its
    // activation changes.
    case WM_ACTIVATE:
        if (m_childContent)
            m_api.SetFocus(m_childContent);
        return 0;
    // The system supplies a rectangle already suited to the new DPI, so it is applied without
    // scaleToDpi.
    case WM_DPICHANGED: {
        const auto *suggested = reinterpret_cast<const RECT *>(lParam);
        m_api.SetWindowPos(window, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    // Re-reads the app mode, letting the title bar follow a theme change while the window is open.
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        UpdateTheme(window);
        return 0;
    default:
        return m_api.DefWindowProcW(window, message, wParam, lParam);
    }
}
