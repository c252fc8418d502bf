// Helper of the Windows smoke test: a library planted in the working folder under the names the
// program might look for. Loading it leaves a mark file, which the test expects never to find.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (const wchar_t *mark = _wgetenv(L"VENDALIA_PLANTED_MARK")) {
            if (FILE *file = _wfopen(mark, L"a")) {
                std::fputs("loaded\n", file);
                std::fclose(file);
            }
        }
    }
    return TRUE;
}
