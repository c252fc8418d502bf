/*
 * Draws the customer icons as strokes in 24 x 24 coordinates and hands the drawing to the shared
 * icon painter, which is given size, colour and pixel ratio. The icon version wraps the pixmap
 * version, so both show the same shapes.
 */
#include "customers/ui/customers/customericons.h"

#include "core/ui/kit/icons/iconpainting.h"

#include <QPainter>
#include <QPainterPath>

namespace Customers::Ui {

namespace {

// Draws the head as a circle and the shoulders as an open curve placed relative to it. With the
// head at (12, 7.5) the curve runs from (5, 20) to (19, 20) and peaks at y 15.5, clear of the
// head, which ends at 11.1.
void person(QPainter &p, QPointF head)
{
    p.drawEllipse(head, 3.6, 3.6);
    QPainterPath body;
    body.moveTo(head.x() - 7, head.y() + 12.5);
    body.cubicTo(head.x() - 7, head.y() + 6.5, head.x() + 7, head.y() + 6.5, head.x() + 7,
                 head.y() + 12.5);
    p.drawPath(body);
}

void paint(QPainter &p, CustomerIcon kind)
{
    switch (kind) {
    case CustomerIcon::Person:
        person(p, QPointF(12, 7.5));
        break;
    case CustomerIcon::PersonAdd:
        // The figure moves two units left to make room for the plus sign centred on (19, 11).
        person(p, QPointF(10, 7.5));
        p.drawLine(QPointF(19, 8), QPointF(19, 14));
        p.drawLine(QPointF(16, 11), QPointF(22, 11));
        break;
    case CustomerIcon::Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
        break;
    case CustomerIcon::Refresh: {
        QPainterPath arc;
        const QRectF circle(5, 5, 14, 14);
        // Without this move the path would start with a line from the origin. The arc runs
        // counter-clockwise from 60 to 360 degrees, leaving a gap at the upper right; its start,
        // about (15.5, 5.9), is where the two arrow strokes meet.
        arc.arcMoveTo(circle, 60);
        arc.arcTo(circle, 60, 300);
        p.drawPath(arc);
        p.drawLine(QPointF(15.5, 5.9), QPointF(15.8, 2.4));
        p.drawLine(QPointF(15.5, 5.9), QPointF(19.0, 6.6));
        break;
    }
    }
}

} // namespace

QPixmap customerIconPixmap(CustomerIcon kind, int size, const QColor &color, qreal devicePixelRatio)
{
    return Core::Ui::IconPainting::drawIcon(size, devicePixelRatio, color, 1.8,
                                            [kind](QPainter &p) { paint(p, kind); });
}

QIcon customerIcon(CustomerIcon kind, const QColor &color, int size)
{
    return Core::Ui::IconPainting::iconAtBothRatios(
        [=](qreal ratio) { return customerIconPixmap(kind, size, color, ratio); });
}

} // namespace Customers::Ui
