#pragma once

namespace Core::Ui {
struct AppContext;
}

#include <functional>

namespace App {

// What the device side of the run lends the modules.
struct DeviceServices
{
    // Starts the purge of pictures no stored record names (the cash cut asks for it).
    std::function<void()> purgeOrphanPhotos;
};

// Lets every module register its home-shell tabs and the services it lends the others (the sale
// screen's customer picker, the catalog's photos ...) in the run's context. Called once the run's
// whole-run objects exist; the home shell itself knows none of the modules.
void wireModules(Core::Ui::AppContext &app, DeviceServices device = {});

} // namespace App
