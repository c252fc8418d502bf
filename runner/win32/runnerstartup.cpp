/*
 * Carries the program from its console set-up to its exit code. The run prepares the console and
 * COM, packs the data paths and UTF-8 arguments into an EngineProject, and hands that to the main
 * window. It then pumps messages until the closed window posts the quit message.
 */
#include "runnerstartup.h"

#include "mainwindow.h"

#include <memory>

namespace {

// Stops at the limit even when no terminator has been found, so text need not end within it.
std::size_t boundedLength(const WideChar *text, std::size_t limit)
{
    std::size_t length = 0;
    while (length < limit && text[length] != 0)
        ++length;
    return length;
}

} // namespace

EngineProject EngineProject::forDataFolder(const WideString &dataFolder)
{
    EngineProject project;
    project.assetsPath = dataFolder + RUNNER_WIDE("\\engine_assets");
    project.icuDataPath = dataFolder + RUNNER_WIDE("\\icudtl.dat");
    project.appLibraryPath = dataFolder + RUNNER_WIDE("\\app.so");
    return project;
}

std::string RunnerStartup::toUtf8(Win32Api &api, const WideChar *text)
{
    if (!text)
        return {};
    const int length = static_cast<int>(boundedLength(text, 0x7fff));
    // The first call only measures and the second fills the buffer. The explicit length keeps the
    // terminator out of the count: a lone "é" is one unit in and two bytes out.
    const int bytes =
        api.WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0);
    if (bytes == 0)
        return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    if (api.WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), bytes) ==
        0)
        return {};
    return out;
}

std::vector<std::string> RunnerStartup::commandLineArgumentsUtf8(Win32Api &api)
{
    int count = 0;
    LPWSTR *argv = api.CommandLineToArgvW(api.GetCommandLineW(), &count);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(toUtf8(api, argv[i]));
    // CommandLineToArgvW returns the whole array as one block, so a single LocalFree releases it
    // after the copies are made.
    api.LocalFree(argv);
    return arguments;
}

void RunnerStartup::attachOrCreateConsole(Win32Api &api)
{
    if (!api.AllocConsole())
        return;
    if (!api.ReopenOnConsole(1))
        api.DuplicateDescriptor(1, 1);
    // When standard error cannot be reopened, it shares standard output's descriptor.
    if (!api.ReopenOnConsole(2))
        api.DuplicateDescriptor(1, 2);
    api.SynchroniseStreams();
}

void RunnerStartup::prepareConsole(Win32Api &api)
{
    if (!api.AttachConsole(ATTACH_PARENT_PROCESS) && api.IsDebuggerPresent())
        attachOrCreateConsole(api);
}

int RunnerStartup::run(Win32Api &api, ViewControllerFactory &engines, const Plugins &plugins)
{
    prepareConsole(api);
    api.CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EngineProject project = EngineProject::forDataFolder(RUNNER_WIDE("data"));
    project.arguments = commandLineArgumentsUtf8(api);
    auto window = std::make_unique<MainWindow>(api, std::move(project), engines, plugins);
    if (!window->Create(RUNNER_WIDE("Vendalia POS"), POINT{10, 10}, POINT{1280, 720})) {
        window.reset();
        return 1;
    }
    // Set only after Create succeeded, so a window that failed to open leaves no quit message
    // behind.
    window->SetQuitWhenClosed(true);
    MSG message{};
    // GetMessageW returns zero for WM_QUIT, which ends the loop.
    while (api.GetMessageW(&message)) {
        api.TranslateMessage(&message);
        api.DispatchMessageW(&message);
    }
    api.CoUninitialize();
    window.reset();
    return 0;
}
