/*
 * Loads the content library, looks up its C functions by name and presents them as the runner's
 * ViewController and Engine. LibraryEngines::create builds the path from the executable's folder,
 * resolves the five functions and starts the content; a failure at any of these steps yields null.
 * From then on the controller forwards calls to the library, and frame callbacks come back through
 * a static function that receives the controller as its context. The library must stay loaded
 * until the content has been stopped, which the controller's destructor sees to.
 */
#include "libraryengines.h"

#include "content/contentinterface.h"

#include <deque>
#include <map>

namespace {

class ChannelRegistrar : public PluginRegistrar
{
public:
    void setChannelHandler(const std::string &channel, Handler handler) override
    {
        // A second handler for the same channel replaces the first.
        handlers[channel] = std::move(handler);
    }
    std::map<std::string, Handler> handlers;
};

// View controller and engine in one object, so the pointer from engine() is valid only as long as
// the controller lives.
class LibraryViewController : public ViewController, public Engine
{
public:
    HMODULE library = nullptr;
    VendaliaContent *content = nullptr;
    VendaliaContentView viewOf = nullptr;
    VendaliaContentOnNextFrame onFrame = nullptr;
    VendaliaContentRedraw redraw = nullptr;
    VendaliaContentStop stop = nullptr;

    // Stops before unloading, since stop is code inside the library. Both tests matter to the
    // early returns of create, which destroy a controller without content or without a library.
    ~LibraryViewController() override
    {
        if (content)
            stop(content);
        if (library)
            FreeLibrary(library);
    }

    Engine *engine() override { return this; }
    HWND view() override { return content ? viewOf(content) : nullptr; }
    bool handleTopLevelMessage(HWND, UINT, WPARAM, LPARAM, LRESULT *) override { return false; }
    void forceRedraw() override { redraw(content); }

    PluginRegistrar *registrarFor(const std::string &pluginName) override
    {
        // Creates the registrar on first use. Map nodes do not move, so the pointer stays valid
        // when registrars for other plug-ins are added.
        return &m_registrars[pluginName];
    }
    // The C interface takes only a function pointer and a context, so the std::function waits
    // here. Each call adds one entry here and one in the library: two calls before a frame make
    // frameDrawn run twice, taking the first callback and then the second.
    void onNextFrame(std::function<void()> callback) override
    {
        m_frameCallbacks.push_back(std::move(callback));
        onFrame(content, &LibraryViewController::frameDrawn, this);
    }
    void reloadSystemFonts() override { redraw(content); }

private:
    static void frameDrawn(void *context)
    {
        auto *self = static_cast<LibraryViewController *>(context);
        if (self->m_frameCallbacks.empty())
            return;
        // Taken off the queue before it runs, so a callback may call onNextFrame again.
        auto callback = std::move(self->m_frameCallbacks.front());
        self->m_frameCallbacks.pop_front();
        callback();
    }

    std::map<std::string, ChannelRegistrar> m_registrars;
    std::deque<std::function<void()>> m_frameCallbacks;
};

// Null when the library has no such export. Nothing checks that Function matches the real
// signature; the types of contentinterface.h have to.
template <typename Function>
Function resolve(HMODULE library, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(library, name)));
}

} // namespace

std::wstring LibraryEngines::executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer size means the path was cut off, so the buffer doubles and
        // the call is repeated: 260 characters, then 520. A complete path gives a length below the
        // size.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::unique_ptr<ViewController> LibraryEngines::create(int width, int height,
                                                       const EngineProject &project)
{
    const std::wstring path = executableFolder() + L"\\" + project.appLibraryPath;
    auto controller = std::make_unique<LibraryViewController>();
    // An absolute path, searched nowhere else; its own dependencies come from its folder and the
    // system folder.
    controller->library = LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!controller->library)
        return nullptr;
    const auto start = resolve<VendaliaContentStart>(controller->library, "vendalia_content_start");
    controller->viewOf = resolve<VendaliaContentView>(controller->library, "vendalia_content_view");
    controller->onFrame =
        resolve<VendaliaContentOnNextFrame>(controller->library, "vendalia_content_on_next_frame");
    controller->redraw =
        resolve<VendaliaContentRedraw>(controller->library, "vendalia_content_redraw");
    controller->stop = resolve<VendaliaContentStop>(controller->library, "vendalia_content_stop");
    // Checked before start runs, so content never exists without the function that stops it.
    if (!start || !controller->viewOf || !controller->onFrame || !controller->redraw ||
        !controller->stop)
        return nullptr;
    std::vector<const char *> argv;
    for (const std::string &argument : project.arguments)
        argv.push_back(argument.c_str());
    // The closing null is not counted: two arguments give three pointers and a count of 2. The
    // pointers borrow the project's strings.
    argv.push_back(nullptr);
    controller->content = start(width, height, int(project.arguments.size()), argv.data());
    if (!controller->content)
        return nullptr;
    return controller;
}
