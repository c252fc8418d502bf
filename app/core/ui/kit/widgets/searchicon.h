#pragma once

class QLineEdit;

namespace Core::Ui {

// Puts the magnifier at the start of a search field, drawn in the scheme's muted text colour and
// drawn again when the scheme changes.
void addSearchIcon(QLineEdit *field);

} // namespace Core::Ui
