/*
 * Builds the title, the button row and the buttons from which the dialogs' contents are put
 * together; the caller adds the row to its own layout and connects the buttons.
 */
#include "core/ui/kit/dialogs/dialogparts.h"

#include "core/ui/kit/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Core::Ui {

QLabel *makeDialogTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(u"dialogTitle"_s);
    title->setWordWrap(true);
    // Shows markup characters in a title as typed instead of letting Qt interpret them.
    title->setTextFormat(Qt::PlainText);
    setTextRole(title, TextRole::Headline);
    return title;
}

QHBoxLayout *makeButtonRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The stretch goes in first, so buttons added later gather at the trailing end in call order.
    row->addStretch(1);
    return row;
}

QPushButton *addDialogButton(QHBoxLayout *row, const QString &text, const QString &objectName,
                             bool main, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    setButtonKind(button, main ? ButtonKind::Filled : ButtonKind::Text);
    row->addWidget(button);
    return button;
}

} // namespace Core::Ui
