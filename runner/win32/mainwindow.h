#pragma once

#include "engine.h"
#include "plugins.h"
#include "win32window.h"

#include <memory>

// The program's main window: its content is the UI engine's view. The window stays hidden until
// the engine has drawn its first frame.
class MainWindow : public Win32Window
{
public:
    MainWindow(Win32Api &api, EngineProject project, ViewControllerFactory &engines,
               Plugins plugins);
    ~MainWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool CreateContent() override;
    void ReleaseContent() override;

private:
    EngineProject m_project;
    ViewControllerFactory &m_engines;
    Plugins m_plugins;
    std::unique_ptr<ViewController> m_controller;
};
