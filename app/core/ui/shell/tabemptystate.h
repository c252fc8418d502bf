#pragma once

#include "core/session/hometabs.h"

class QWidget;

namespace Core::Ui {

// What a tab shows until its screen exists: the tab's icon and label and one plain sentence.
QWidget *makeTabEmptyState(const Core::HomeTab &tab);

} // namespace Core::Ui
