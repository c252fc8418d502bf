/*
 * A centred, wrapping label whose size hints never fall below the height of a set number of text
 * lines.
 */
#include "core/ui/kit/widgets/errorline.h"

#include <QFontMetrics>

namespace Core::Ui {

ErrorLine::ErrorLine(int lines, QWidget *parent) : QLabel(parent), m_lines(lines)
{
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QSizePolicy policy = sizePolicy();
    // By default a layout gives a hidden widget no room; this flag keeps the space while the label
    // is hidden.
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

int ErrorLine::reservedHeight() const
{
    // With 2 lines, a line spacing of 16 and no margins this gives 32. It is computed on each
    // call, so a font change is picked up.
    return m_lines * fontMetrics().lineSpacing() + contentsMargins().top() +
           contentsMargins().bottom();
}

QSize ErrorLine::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    s.setHeight(std::max(s.height(), reservedHeight()));
    return s;
}

QSize ErrorLine::minimumSizeHint() const
{
    QSize s = QLabel::minimumSizeHint();
    s.setHeight(std::max(s.height(), reservedHeight()));
    return s;
}

int ErrorLine::heightForWidth(int width) const
{
    // Word wrap makes layouts ask for height by width, so the minimum must hold here as well as in
    // the hints.
    return std::max(QLabel::heightForWidth(width), reservedHeight());
}

} // namespace Core::Ui
