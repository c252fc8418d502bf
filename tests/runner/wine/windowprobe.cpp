// Helper of the Windows smoke test, run under Wine beside the program: waits until the main window
// is visible, prints its size ("visible WIDTH HEIGHT"), then closes it like the title bar's close
// button. Exits 1 when no visible window appeared within the given seconds.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t **argv)
{
    const int seconds = argc > 1 ? _wtoi(argv[1]) : 60;
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(seconds) * 1000;
    while (GetTickCount64() < deadline) {
        const HWND window = FindWindowW(L"RUNNER_WIN32_WINDOW", L"Vendalia POS");
        if (window && IsWindowVisible(window)) {
            RECT rect{};
            GetWindowRect(window, &rect);
            std::printf("visible %ld %ld\n", rect.right - rect.left, rect.bottom - rect.top);
            std::fflush(stdout);
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        Sleep(50);
    }
    std::printf("no visible window\n");
    return 1;
}
