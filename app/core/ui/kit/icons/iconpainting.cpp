/*
 * Prepares the canvas for code-drawn icons and supplies the strokes and shapes they share. A
 * caller hands its drawing routine to drawIcon, which sets up a scaled painter, runs the routine
 * at once and returns the finished pixmap. The shape helpers expect that painter's 24-unit
 * coordinates.
 */
#include "core/ui/kit/icons/iconpainting.h"

#include <QPainterPath>

namespace Core::Ui::IconPainting {

QPen strokePen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPixmap drawIcon(int size, qreal devicePixelRatio, const QColor &color, qreal penWidth,
                 const std::function<void(QPainter &)> &draw)
{
    // The buffer is in device pixels: size 24 at ratio 2 allocates 48 x 48, while the painter
    // still works in 24 logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    p.setPen(strokePen(color, penWidth));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return pixmap;
}

QIcon iconAtBothRatios(const std::function<QPixmap(qreal devicePixelRatio)> &pixmapAt)
{
    QIcon result;
    result.addPixmap(pixmapAt(1.0));
    result.addPixmap(pixmapAt(2.0));
    return result;
}

void dots(QPainter &p, const QColor &color, std::initializer_list<QPointF> centres, double radius)
{
    // Later strokes of the same icon rely on the pen and the empty brush set by drawIcon.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const QPointF &c : centres)
        p.drawEllipse(c, radius, radius);
    p.restore();
}

QPainterPath cornerlessFrame(const QRectF &rect, qreal radius, qreal topEndX, qreal rightEndY)
{
    const qreal d = 2 * radius;
    QPainterPath path;
    path.moveTo(topEndX, rect.top());
    path.lineTo(rect.left() + radius, rect.top());
    // Angles run anticlockwise from three o'clock, so 90 plus a sweep of 90 goes from the top to
    // the left side.
    path.arcTo(QRectF(rect.left(), rect.top(), d, d), 90, 90);
    path.lineTo(rect.left(), rect.bottom() - radius);
    path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 180, 90);
    path.lineTo(rect.right() - radius, rect.bottom());
    path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 270, 90);
    path.lineTo(rect.right(), rightEndY);
    return path;
}

void shackle(QPainter &p, qreal left, qreal right, qreal bottomY, qreal shoulderY, qreal crownY)
{
    QPainterPath path;
    path.moveTo(left, bottomY);
    path.lineTo(left, shoulderY);
    // The arch peaks a quarter of the way back from crown to shoulder: 7 and 3 give y = 4.
    path.cubicTo(left, crownY, right, crownY, right, shoulderY);
    path.lineTo(right, bottomY);
    p.drawPath(path);
}

void hills(QPainter &p)
{
    QPainterPath path;
    path.moveTo(6.5, 17);
    path.lineTo(10, 12.5);
    path.lineTo(12.5, 15.5);
    path.lineTo(14.5, 13.5);
    path.lineTo(17.5, 17);
    p.drawPath(path);
}

} // namespace Core::Ui::IconPainting
