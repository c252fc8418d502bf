/*
 * Draws the quotation symbols in code, as strokes on a transparent pixmap. The same strokes are
 * painted once for each of two pixel densities and gathered in one icon, with the painter scaled
 * so that grid units fit whatever size is asked for.
 */
#include "customers/ui/quotations/quotationicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Customers::Ui {

namespace {

// Drawn on a 24-unit grid.
void paintIcon(QPainter &p, QuotationIcon kind, const QColor &color)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case QuotationIcon::Quote:
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        for (qreal y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(8.5, y), QPointF(y == 16.0 ? 12.5 : 15.5, y));
        break;
    case QuotationIcon::Charged:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
        break;
    case QuotationIcon::Expired:
        p.drawRoundedRect(QRectF(4, 10, 12, 10), 2, 2);
        // Arc angles count in sixteenths of a degree, so this is the upper half of the ellipse.
        p.drawArc(QRectF(6, 4, 8, 10), 0, 180 * 16);
        p.drawEllipse(QRectF(14, 12, 8, 8));
        p.drawLine(QPointF(18, 14), QPointF(18, 16.5));
        break;
    case QuotationIcon::Add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    }
}

} // namespace

QIcon quotationIcon(QuotationIcon kind, const QColor &color, int size)
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        // With size 24 and ratio 2 the pixmap holds 48 pixels a side, but painting still uses 24
        // logical units, so the scale below leaves the ratio out.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.scale(size / 24.0, size / 24.0);
        paintIcon(p, kind, color);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace Customers::Ui
