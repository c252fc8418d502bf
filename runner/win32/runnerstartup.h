#pragma once

#include "engine.h"
#include "plugins.h"
#include "win32api.h"

#include <string>
#include <vector>

// The start of the program: console, COM, the arguments as UTF-8, the main window and the message
// loop. The runner reads no configuration and interprets none of the arguments.
class RunnerStartup
{
public:
    // The whole run; the process's exit code (0 after the window was closed, 1 when it could not
    // be created).
    static int run(Win32Api &api, ViewControllerFactory &engines, const Plugins &plugins);

    // Attaches to the console of the parent process; only without one and under a debugger, a
    // console of its own.
    static void prepareConsole(Win32Api &api);
    static void attachOrCreateConsole(Win32Api &api);
    // The arguments after the program's name; one that is not valid UTF-16 arrives empty.
    static std::vector<std::string> commandLineArgumentsUtf8(Win32Api &api);
    // At most 32,767 UTF-16 units; empty for null or invalid text.
    static std::string toUtf8(Win32Api &api, const WideChar *text);
};
