/*
 * Adds a leading icon to a line edit, naming a scheme member instead of a fixed colour.
 */
#include "core/ui/kit/widgets/searchicon.h"

#include "core/ui/kit/icons/icons.h"

#include <QAction>
#include <QLineEdit>

namespace Core::Ui {

void addSearchIcon(QLineEdit *field, Icon kind)
{
    field->addAction(icon(kind, &ColorScheme::onSurfaceVariant),
                     QLineEdit::LeadingPosition);
}

} // namespace Core::Ui
