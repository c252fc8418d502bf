#pragma once

#include "plugins.h"

// The Windows build's plug-ins. Each answers on its own channel; the content view of this build
// makes few calls, so most answer that nothing was chosen or done.
struct WindowsPlugins
{
    static Plugins entries();
};
