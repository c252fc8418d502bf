/*
 * A widget that asks for a fixed square and paints its icon in the middle of whatever space it
 * gets.
 */
#include "core/ui/kit/icons/iconview.h"

#include <QPainter>

namespace Core::Ui {

IconView::IconView(const QIcon &icon, int size, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void IconView::setIcon(const QIcon &icon)
{
    m_icon = icon;
    // Only a repaint is needed, as the size hint does not depend on the icon.
    update();
}

QSize IconView::sizeHint() const
{
    return QSize(m_size, m_size);
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // In a widget 40 wide, a 24 icon starts at (40 - 24) / 2 = 8.
    const QRect square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    m_icon.paint(&painter, square, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

} // namespace Core::Ui
