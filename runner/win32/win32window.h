#pragma once

#include "win32api.h"

// A top-level window whose client area is filled by one child window (the content). The window
// class is registered once per process and unregistered when the last window object goes; the
// window opens at the requested logical size scaled to its monitor's DPI, follows the user's light
// or dark app mode in its title bar and ends the message loop when it is closed, if asked to.
class Win32Window
{
public:
    static constexpr const WideChar *className = RUNNER_WIDE("RUNNER_WIN32_WINDOW");

    explicit Win32Window(Win32Api &api);
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden; true when it exists and CreateContent accepted it.
    bool Create(const WideString &title, POINT origin, POINT size);
    void Destroy();
    RECT ClientArea();
    void AttachContent(HWND content);
    // Shows the window normally; true when it was visible before.
    bool ShowNormal();
    void SetQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }
    HWND handle() const { return m_windowHandle; }

    static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Logical pixels to physical ones at `dpi`, truncated toward zero.
    static int scaleToDpi(int logical, UINT dpi);
    static int liveWindowCount() { return s_liveWindowCount; }
    static bool classRegistered() { return s_classRegistered; }

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool CreateContent() { return true; }
    virtual void ReleaseContent() {}
    void UpdateTheme(HWND window);
    Win32Api &api() { return m_api; }

private:
    Win32Api &m_api;
    bool m_quitWhenClosed = false;
    HWND m_windowHandle = nullptr;
    HWND m_childContent = nullptr;

    static inline int s_liveWindowCount = 0;
    static inline bool s_classRegistered = false;
    // The calls the window procedure makes for a window not bound to an object yet.
    static inline Win32Api *s_procedureApi = nullptr;
};
