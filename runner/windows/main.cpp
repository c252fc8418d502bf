#include "libraryengines.h"
#include "runnerstartup.h"
#include "systemapi.h"
#include "windowsplugins.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Libraries loaded from now on come from the system folder and the program's own folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    SystemApi api;
    LibraryEngines engines;
    return RunnerStartup::run(api, engines, WindowsPlugins::entries());
}
