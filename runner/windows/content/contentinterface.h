#pragma once

// The embedding interface between the runner and the content library data\app.so: plain C
// functions, so either side may be rebuilt alone. The library owns what it allocates.

#include <windows.h>

extern "C" {

struct VendaliaContent;
using VendaliaFrameCallback = void (*)(void *context);

// Starts the content with a view of `width` x `height` physical pixels; null when it cannot.
using VendaliaContentStart = VendaliaContent *(*)(int width, int height, int argc,
                                                  const char *const *argv);
// The view's window; the runner makes it the child of its main window.
using VendaliaContentView = HWND (*)(VendaliaContent *content);
// Runs `callback` once, after the next frame has been drawn.
using VendaliaContentOnNextFrame = void (*)(VendaliaContent *content,
                                            VendaliaFrameCallback callback, void *context);
using VendaliaContentRedraw = void (*)(VendaliaContent *content);
using VendaliaContentStop = void (*)(VendaliaContent *content);
}
