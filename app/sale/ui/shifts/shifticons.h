#pragma once

#include <QColor>
#include <QIcon>

namespace Sale::Ui {

// The line icons of the cash-shift screen, drawn like the shared ones on a 24-unit grid.
enum class ShiftIcon { LockClosed, LockOpen, Receipt, Printer, Undo };

QIcon shiftIcon(ShiftIcon kind, const QColor &color);

} // namespace Sale::Ui
