// The minimal content view of the Windows build: a child window that draws the product's name on
// the light surface, produced frame by frame into a bitmap (so a frame exists before the main
// window is shown) and copied to the screen when the view is painted.
#include "contentinterface.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Private to the view: drawFrame posts it once the bitmap is ready, and viewProcedure answers by
// running the waiting callbacks.
constexpr UINT frameDrawnMessage = WM_APP + 1;
constexpr const wchar_t *viewClass = L"VENDALIA_CONTENT_VIEW";

} // namespace

// State of one view, reached from viewProcedure through the window's user data. It owns both
// windows and the bitmap, but has no destructor that frees them: vendalia_content_stop does so
// before the delete.
struct VendaliaContent
{
    HWND parking = nullptr;
    HWND view = nullptr;
    HBITMAP frame = nullptr;
    int width = 0;
    int height = 0;
    std::vector<std::pair<VendaliaFrameCallback, void *>> frameCallbacks;
    std::wstring caption = L"Vendalia POS";

    // Replaces the bitmap with a newly drawn one, then asks for a repaint and posts the frame
    // message. Nothing is drawn on the window itself here; WM_PAINT copies the bitmap later.
    void drawFrame()
    {
        HDC screen = GetDC(view);
        HDC memory = CreateCompatibleDC(screen);
        if (frame)
            DeleteObject(frame);
        // Made compatible with the screen, as a new memory context holds a monochrome bitmap and
        // would yield another. A size of 0 x 0 becomes 1 x 1, so there is still a bitmap to
        // select.
        frame = CreateCompatibleBitmap(screen, width > 0 ? width : 1, height > 0 ? height : 1);
        HGDIOBJ previous = SelectObject(memory, frame);
        RECT all{0, 0, width, height};
        HBRUSH surface = CreateSolidBrush(RGB(0xF7, 0xF8, 0xF8));
        FillRect(memory, &all, surface);
        DeleteObject(surface);
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, RGB(0x0F, 0x6E, 0x6A));
        DrawTextW(memory, caption.c_str(), -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The bitmap must be selected out before the context goes, because GDI does not delete a
        // bitmap that is still selected and the next drawFrame has to.
        SelectObject(memory, previous);
        DeleteDC(memory);
        ReleaseDC(view, screen);
        InvalidateRect(view, nullptr, FALSE);
        // Posted, not called directly, so the callbacks run from the message loop after drawFrame
        // has returned. Posted messages are retrieved ahead of WM_PAINT, so the frame may exist
        // only in the bitmap by then.
        PostMessageW(view, frameDrawnMessage, 0, 0);
    }
};

namespace {

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null while the window is being created and again once vendalia_content_stop has cleared it,
    // hence the tests below.
    auto *content = reinterpret_cast<VendaliaContent *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case frameDrawnMessage:
        if (content) {
            // The list is emptied before the calls: a callback that registers another adds to the
            // new list, which waits for a later message, and the loop's own list does not change
            // under it.
            auto callbacks = std::exchange(content->frameCallbacks, {});
            for (const auto &[callback, context] : callbacks)
                callback(context);
        }
        return 0;
    case WM_SIZE:
        if (content) {
            // The client size is packed into one value: 0x02580320 gives 0x0320 = 800 wide and
            // 0x0258 = 600 high.
            content->width = LOWORD(lParam);
            content->height = HIWORD(lParam);
            content->drawFrame();
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC target = BeginPaint(window, &paint);
        if (content && content->frame) {
            HDC memory = CreateCompatibleDC(target);
            HGDIOBJ previous = SelectObject(memory, content->frame);
            BitBlt(target, 0, 0, content->width, content->height, memory, 0, 0, SRCCOPY);
            SelectObject(memory, previous);
            DeleteDC(memory);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Nonzero tells Windows the background is done; the bitmap covers it, so erasing would
        // only cause flicker.
        return 1;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

extern "C" {

__declspec(dllexport) VendaliaContent *vendalia_content_start(int width, int height, int,
                                                              const char *const *)
{
    HINSTANCE instance = nullptr;
    // Finds the module that contains this function, which is the library and not the executable.
    // The reference count is left alone, so no FreeLibrary has to match this call.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&vendalia_content_start), &instance);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = viewProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = viewClass;
    RegisterClassW(&windowClass);

    auto *content = new VendaliaContent;
    content->width = width;
    content->height = height;
    // The view is born a child of a hidden window of its own until the runner adopts it.
    content->parking = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       instance, nullptr);
    content->view = CreateWindowExW(0, viewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                                    0, width, height, content->parking, nullptr, instance, nullptr);
    // A child window cannot be created without a parent, so a failed parking window fails the view
    // too; only the parking window can be left to destroy.
    if (!content->parking || !content->view) {
        if (content->parking)
            DestroyWindow(content->parking);
        delete content;
        return nullptr;
    }
    // Stored only now, so the WM_SIZE sent during creation draws nothing. The first frame comes
    // from a later resize or redraw.
    SetWindowLongPtrW(content->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(content));
    return content;
}

__declspec(dllexport) HWND vendalia_content_view(VendaliaContent *content)
{
    return content->view;
}

// Only queues the callback and draws nothing; it runs at the next frame message, even one already
// posted.
__declspec(dllexport) void vendalia_content_on_next_frame(VendaliaContent *content,
                                                          VendaliaFrameCallback callback,
                                                          void *context)
{
    content->frameCallbacks.emplace_back(callback, context);
}

__declspec(dllexport) void vendalia_content_redraw(VendaliaContent *content)
{
    content->drawFrame();
}

__declspec(dllexport) void vendalia_content_stop(VendaliaContent *content)
{
    // Cleared first, so messages sent during destruction find no content. The view is destroyed by
    // itself because the runner may have moved it out of the parking window. Callbacks still
    // waiting are dropped without being run.
    SetWindowLongPtrW(content->view, GWLP_USERDATA, 0);
    DestroyWindow(content->view);
    DestroyWindow(content->parking);
    if (content->frame)
        DeleteObject(content->frame);
    delete content;
}
}
