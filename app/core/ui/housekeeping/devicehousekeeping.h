#pragma once

#include "core/housekeeping/localhousekeeping.h"

namespace Core::Ui {

class AppRun;

// The run's one housekeeping, made on first use once the run has started (nothing before): its
// notices go to the root window's notification bar and its folder choice is the system's dialog.
Core::LocalHousekeeping *deviceHousekeeping(AppRun &run);

// The system's folder-choice dialog with `confirmLabel` on its confirm button; nothing when
// cancelled.
QCoro::Task<std::optional<QString>> chooseFolder(QString confirmLabel);

} // namespace Core::Ui
