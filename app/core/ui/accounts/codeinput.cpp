/*
 * Draws a centred field's hint in the one state where the base class leaves it out: empty and
 * focused.
 */
#include "core/ui/accounts/codeinput.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace Core::Ui {

void CodeInput::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // Without focus the base class has already drawn the hint, so a second pass would overlap it.
    if (!text().isEmpty() || placeholderText().isEmpty() || !hasFocus() ||
        !(alignment() & Qt::AlignHCenter))
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins());
    QPainter p(this);
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.setFont(font());
    p.drawText(area, int(alignment()),
               fontMetrics().elidedText(placeholderText(), Qt::ElideRight, area.width()));
}

} // namespace Core::Ui
