#pragma once

#include "core/ui/kit/icons/icons.h"

class QLineEdit;

namespace Core::Ui {

// Puts the magnifier (or, for a field that also takes scanned codes, the scanner) at the start of
// a search field, drawn in the scheme's muted text colour and drawn again when the scheme changes.
void addSearchIcon(QLineEdit *field, Icon kind = Icon::Search);

} // namespace Core::Ui
