#pragma once

class QComboBox;
class QWidget;

namespace Core::Ui {

// Opens `dropdown`'s list exactly as wide as `frame` (the outline around the drop-down), under its
// left edge, with rounded corners, instead of as narrow as the bare drop-down inside it.
void fitDropdownPopupToFrame(QComboBox *dropdown, QWidget *frame);

} // namespace Core::Ui
