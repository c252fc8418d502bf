/*
 * Gives a line edit a leading action that starts with an empty icon; the callback passed to
 * followScheme() sets the tinted one.
 */
#include "core/ui/kit/widgets/searchicon.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"

#include <QAction>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace Core::Ui {

void addSearchIcon(QLineEdit *field)
{
    QAction *icon = field->addAction(QIcon(), QLineEdit::LeadingPosition);
    followScheme(
        icon, [icon] { icon->setIcon(namedIcon(u"search"_s, currentScheme().onSurfaceVariant)); });
}

} // namespace Core::Ui
