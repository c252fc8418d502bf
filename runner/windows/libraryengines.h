#pragma once

#include "engine.h"

// Starts the engine over the content library named by the project (data\app.so), resolved against
// the executable's own folder and loaded from there only: never from the working folder.
class LibraryEngines : public ViewControllerFactory
{
public:
    std::unique_ptr<ViewController> create(int width, int height,
                                           const EngineProject &project) override;
    // The folder of the running executable, without a trailing backslash.
    static std::wstring executableFolder();
};
