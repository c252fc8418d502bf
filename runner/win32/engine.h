#pragma once

#include "win32types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the runner hands the UI engine: where its data and the application library lie, and the
// application's arguments. The paths are relative to the data folder beside the executable; the
// engine resolves them against the executable's own folder, never the working folder.
struct EngineProject
{
    WideString assetsPath;
    WideString icuDataPath;
    WideString appLibraryPath;
    std::string entryPoint;
    std::vector<std::string> arguments;

    static EngineProject forDataFolder(const WideString &dataFolder);
};

// The engine's registrar of one plug-in: the plug-in answers calls on its channels through it.
class PluginRegistrar
{
public:
    using Handler = std::function<std::string(const std::string &request)>;
    virtual ~PluginRegistrar() = default;
    virtual void setChannelHandler(const std::string &channel, Handler handler) = 0;
};

// One running engine.
class Engine
{
public:
    virtual ~Engine() = default;
    virtual PluginRegistrar *registrarFor(const std::string &pluginName) = 0;
    // Runs `callback` once, when the engine has drawn its next frame.
    virtual void onNextFrame(std::function<void()> callback) = 0;
    virtual void reloadSystemFonts() = 0;
};

// Owns one engine and one view of it; releasing it ends both.
class ViewController
{
public:
    virtual ~ViewController() = default;
    virtual Engine *engine() = 0;
    virtual HWND view() = 0;
    // The engine's first look at a top-level message; true when it handled it (then `result`).
    virtual bool handleTopLevelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT *result) = 0;
    virtual void forceRedraw() = 0;
};

class ViewControllerFactory
{
public:
    virtual ~ViewControllerFactory() = default;
    // Null when the engine cannot start (its library is missing, for one).
    virtual std::unique_ptr<ViewController> create(int width, int height,
                                                   const EngineProject &project) = 0;
};
