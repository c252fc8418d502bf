/*
 * Gives the window layer one set of Windows names on every platform. With _WIN32 defined they come
 * from the SDK; otherwise handles, structures and constants are declared here, with the structures
 * cut down to the members listed. Wide text is wchar_t on Windows and char16_t elsewhere, and
 * RUNNER_WIDE picks the matching literal prefix.
 */
#pragma once

// The Windows types and constants the runner's window layer uses. On Windows they come from the SDK
// headers; elsewhere (the tests on Linux) the same names are declared here with the SDK's values,
// so the layer's sources compile unchanged against the recording fake.

#include <cstdint>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <objbase.h>

using WideChar = wchar_t;
#define RUNNER_WIDE(text) L##text
#else

using WideChar = char16_t;
// Literals must go through this macro: a plain L"..." is wchar_t and would not convert to the
// char16_t used here.
#define RUNNER_WIDE(text) u##text

// Declared but never defined: each handle becomes a pointer to its own type, so passing an
// HMONITOR where an HWND belongs fails to compile.
struct HWND__;
struct HMONITOR__;
struct HINSTANCE__;
struct HICON__;
struct HCURSOR__;
struct HKEY__;
using HWND = HWND__ *;
using HMONITOR = HMONITOR__ *;
using HINSTANCE = HINSTANCE__ *;
using HMODULE = HINSTANCE__ *;
using HICON = HICON__ *;
using HCURSOR = HCURSOR__ *;
using HKEY = HKEY__ *;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using BOOL = int;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = std::int32_t;
using LPCWSTR = const WideChar *;
using LPWSTR = WideChar *;
using ATOM = unsigned short;
using LSTATUS = LONG;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT
{
    LONG x;
    LONG y;
};

// Right and bottom lie just outside the area, so the width is right - left: 10 to 1290 gives 1280.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Holds only the pointer given as CreateWindowExW's last argument, which is how the window
// procedure finds its object.
struct CREATESTRUCTW
{
    void *lpCreateParams;
};

// The layer value-initialises this, so members it does not set are null or zero.
struct WNDCLASSW
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    void *hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr DWORD ATTACH_PARENT_PROCESS = DWORD(-1);
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr UINT CP_UTF8 = 65001;
// Makes the conversion fail on an unpaired surrogate instead of putting a replacement character in
// its place.
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
inline constexpr UINT CS_VREDRAW = 0x1;
inline constexpr UINT CS_HREDRAW = 0x2;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 0x2;
// The per-window slot in which the window procedure keeps its Win32Window pointer.
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int SW_SHOWNORMAL = 1;
// With this flag SetWindowPos ignores its "after" argument, so the null passed there does not move
// the window to the top.
inline constexpr UINT SWP_NOZORDER = 0x4;
inline constexpr UINT SWP_NOACTIVATE = 0x10;
inline constexpr DWORD RRF_RT_REG_DWORD = 0x18;
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_FONTCHANGE = 0x001D;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_DPICHANGED = 0x02E0;
inline constexpr UINT WM_DWMCOLORIZATIONCOLORCHANGED = 0x0320;
// Const rather than constexpr, because a reinterpret_cast is not allowed in a constant expression.
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::intptr_t(0x80000001));
inline const HWND HWND_TOP = nullptr;

#endif

using WideString = std::basic_string<WideChar>;

// The title-bar attribute that asks for the dark frame.
inline constexpr DWORD RunnerDwmUseImmersiveDarkMode = 20;
// The program's icon group.
inline constexpr int RunnerIconResource = 101;
