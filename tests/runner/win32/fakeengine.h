#pragma once

#include "engine.h"
#include "fakewin32.h"
#include "plugins.h"

#include <set>

// A UI engine for the window tests: its calls go to the same log as the fake system's, so the
// order of engine start, plug-in registration, attaching and showing can be read in one list.
class FakeEngines : public ViewControllerFactory
{
public:
    explicit FakeEngines(FakeWin32 &system) : m_system(system) {}

    bool startFails = false;
    // Messages the engine's top-level hook claims (answering 7).
    std::set<UINT> hookedMessages;
    std::vector<EngineProject> projects;
    std::vector<std::function<void()>> frameCallbacks;

    // The engine draws a frame: the callbacks waiting for it run once.
    void drawFrame();
    std::unique_ptr<ViewController> create(int width, int height,
                                           const EngineProject &project) override;

private:
    FakeWin32 &m_system;
};

// Plug-in entries that write their name to a log when registered.
struct RecordingPlugins
{
    static inline FakeWin32 *system = nullptr;
    static Plugins entries();
};
