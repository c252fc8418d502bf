#pragma once

#include "core/housekeeping/localhousekeeping.h"

namespace Core::Ui {

class AppRun;

// The run's one housekeeping, made on first use once the run has started (nothing before): its
// notices go to the root window's notification bar and its folder choice is the run's file
// dialogs' over the root window.
Core::LocalHousekeeping *deviceHousekeeping(AppRun &run);

} // namespace Core::Ui
