/*
 * Plays the UI engine for window tests: the factory makes view controllers, each owning an engine
 * that hands out named registrars and queues frame callbacks. The calls go to the fake system's
 * log, so engine and window events share one order. The frame queue lives in the factory, which
 * must outlive its controllers.
 */
#include "fakeengine.h"

namespace {

class FakeRegistrar : public PluginRegistrar
{
public:
    explicit FakeRegistrar(std::string name) : name(std::move(name)) {}
    void setChannelHandler(const std::string &, Handler) override {}
    std::string name;
};

class FakeEngine : public Engine
{
public:
    FakeEngine(FakeWin32 &system, FakeEngines &engines) : m_system(system), m_engines(engines) {}

    PluginRegistrar *registrarFor(const std::string &pluginName) override
    {
        m_system.log("registrarFor " + pluginName);
        // Growing a deque at its end leaves references to its elements valid, so registrars handed
        // out earlier stay usable.
        return &m_registrars.emplace_back(pluginName);
    }
    void onNextFrame(std::function<void()> callback) override
    {
        m_system.log("onNextFrame");
        m_engines.frameCallbacks.push_back(std::move(callback));
    }
    void reloadSystemFonts() override { m_system.log("reloadSystemFonts"); }

private:
    FakeWin32 &m_system;
    FakeEngines &m_engines;
    std::deque<FakeRegistrar> m_registrars;
};

class FakeViewController : public ViewController
{
public:
    FakeViewController(FakeWin32 &system, FakeEngines &engines)
        : m_system(system), m_engines(engines), m_engine(system, engines),
          m_view(system.makeChild("view"))
    {
    }
    ~FakeViewController() override
    {
        // Callbacks still waiting go with the engine, so a later drawFrame() runs none of them.
        m_engines.frameCallbacks.clear();
        m_system.log("engine ends");
    }
    Engine *engine() override { return &m_engine; }
    HWND view() override { return m_view; }
    bool handleTopLevelMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT *result) override
    {
        // An unclaimed message leaves *result untouched.
        if (!m_engines.hookedMessages.count(message))
            return false;
        m_system.log("hook " + std::to_string(message));
        *result = 7;
        return true;
    }
    void forceRedraw() override { m_system.log("forceRedraw"); }

private:
    FakeWin32 &m_system;
    FakeEngines &m_engines;
    FakeEngine m_engine;
    HWND m_view;
};

} // namespace

void FakeEngines::drawFrame()
{
    // Taken out first, so a callback that asks for another frame waits for the next drawFrame()
    // and does not disturb this loop.
    auto callbacks = std::move(frameCallbacks);
    frameCallbacks.clear();
    for (auto &callback : callbacks)
        callback();
}

std::unique_ptr<ViewController> FakeEngines::create(int width, int height,
                                                    const EngineProject &project)
{
    m_system.log("engine starts " + std::to_string(width) + "x" + std::to_string(height));
    projects.push_back(project);
    // A failed start is still logged and its project recorded.
    if (startFails)
        return nullptr;
    return std::make_unique<FakeViewController>(m_system, *this);
}

Plugins RecordingPlugins::entries()
{
    // The lambdas read the static system pointer when called, so it must be set before an entry
    // runs. The cast holds for registrars from FakeEngine.
    return Plugins{
        [](PluginRegistrar *r) {
            system->log("register " + static_cast<FakeRegistrar *>(r)->name + " as deep links");
        },
        [](PluginRegistrar *r) {
            system->log("register " + static_cast<FakeRegistrar *>(r)->name + " as file dialogs");
        },
        [](PluginRegistrar *r) {
            system->log("register " + static_cast<FakeRegistrar *>(r)->name + " as printing");
        },
        [](PluginRegistrar *r) {
            system->log("register " + static_cast<FakeRegistrar *>(r)->name + " as sharing");
        },
        [](PluginRegistrar *r) {
            system->log("register " + static_cast<FakeRegistrar *>(r)->name + " as url opening");
        },
    };
}
