/*
 * Paints an antialiased disc that fills a fixed square of 12 pixels, without a pen so that no
 * outline widens it.
 */
#include "business/ui/panels/legenddot.h"

#include <QPainter>

namespace Business::Ui {

LegendDot::LegendDot(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour)
{
    setFixedSize(12, 12);
}

void LegendDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    p.drawEllipse(QRectF(0, 0, 12, 12));
}

} // namespace Business::Ui
