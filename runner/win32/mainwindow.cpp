/*
 * Ties the engine's view controller to the life of the native window. CreateContent builds the
 * controller, registers the plug-ins and attaches the view, and the engine's first frame then
 * shows the window. While a controller exists, it sees each message before the base class does.
 */
#include "mainwindow.h"

#include <utility>

MainWindow::MainWindow(Win32Api &api, EngineProject project, ViewControllerFactory &engines,
                       Plugins plugins)
    : Win32Window(api), m_project(std::move(project)), m_engines(engines), m_plugins(plugins)
{
}

// The controller goes here because the base destructor's Destroy no longer reaches this class's
// ReleaseContent.
MainWindow::~MainWindow()
{
    if (m_controller) {
        auto controller = std::move(m_controller);
        controller.reset();
    }
}

bool MainWindow::CreateContent()
{
    if (!Win32Window::CreateContent())
        return false;
    const RECT area = ClientArea();
    auto previous = std::exchange(
        m_controller, m_engines.create(area.right - area.left, area.bottom - area.top, m_project));
    previous.reset();
    if (!m_controller || !m_controller->engine() || !m_controller->view()) {
        api().WriteError("Failed to create view controller.");
        return false;
    }
    m_plugins.registerWith(*m_controller->engine());
    AttachContent(m_controller->view());
    m_controller->engine()->onNextFrame([this] { ShowNormal(); });
    m_controller->forceRedraw();
    return true;
}

LRESULT MainWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_controller) {
        LRESULT result = 0;
        if (m_controller->handleTopLevelMessage(window, message, wParam, lParam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && m_controller)
        m_controller->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wParam, lParam);
}

void MainWindow::ReleaseContent()
{
    // Moving the controller out first leaves the member null, so messages arriving during its
    // teardown bypass the engine.
    if (m_controller) {
        auto controller = std::move(m_controller);
        controller.reset();
    }
    Win32Window::ReleaseContent();
}
