/*
 * Draws the interface's small line icons in code, in whatever colour and size is asked for.
 * iconPixmap paints one kind at one pixel ratio, and icon() calls it twice to make a QIcon for
 * normal and dense screens.
 */
#include "core/ui/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace Core::Ui {

QPixmap iconPixmap(IconKind kind, int size, const QColor &color, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels: size 24 at ratio 2 gives 48 x 48, still painted in 24
    // logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen scales too: at size 48 the factor is 2 and the 2.0 stroke comes out 4 wide.
    p.scale(size / 24.0, size / 24.0); // drawn on a 24 x 24 grid
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case IconKind::Help: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath hook;
        hook.moveTo(9.2, 9.4);
        hook.cubicTo(9.4, 7.8, 10.6, 7.0, 12.0, 7.0);
        hook.cubicTo(13.6, 7.0, 14.8, 8.1, 14.8, 9.5);
        hook.cubicTo(14.8, 11.4, 12.0, 11.6, 12.0, 13.8);
        p.drawPath(hook);
        // The dot is filled without an outline, or the pen would thicken it.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 17), 1.2, 1.2);
        break;
    }
    case IconKind::AddPhoto: {
        QPainterPath frame;
        // The outline runs from the top edge round to the right edge and stays open between (13,
        // 4) and (20, 11), where the plus goes.
        frame.moveTo(13, 4);
        frame.lineTo(6, 4);
        frame.arcTo(QRectF(4, 4, 4, 4), 90, 90);
        frame.lineTo(4, 18);
        frame.arcTo(QRectF(4, 16, 4, 4), 180, 90);
        frame.lineTo(18, 20);
        frame.arcTo(QRectF(16, 16, 4, 4), 270, 90);
        frame.lineTo(20, 11);
        p.drawPath(frame);
        QPainterPath hills;
        hills.moveTo(6.5, 17);
        hills.lineTo(10, 12.5);
        hills.lineTo(12.5, 15.5);
        hills.lineTo(14.5, 13.5);
        hills.lineTo(17.5, 17);
        p.drawPath(hills);
        p.drawLine(QPointF(19, 2.5), QPointF(19, 8.5));
        p.drawLine(QPointF(16, 5.5), QPointF(22, 5.5));
        break;
    }
    case IconKind::Close:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case IconKind::Photo: {
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
        QPainterPath hills;
        hills.moveTo(6.5, 17);
        hills.lineTo(10, 12.5);
        hills.lineTo(12.5, 15.5);
        hills.lineTo(14.5, 13.5);
        hills.lineTo(17.5, 17);
        p.drawPath(hills);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(15.5, 8.5), 1.5, 1.5);
        break;
    }
    }
    return pixmap;
}

QIcon icon(IconKind kind, const QColor &color, int size)
{
    // For size 24 this holds 24 and 48 pixel versions, so Qt needn't enlarge the small one on a 2x
    // screen.
    QIcon result;
    result.addPixmap(iconPixmap(kind, size, color, 1.0));
    result.addPixmap(iconPixmap(kind, size, color, 2.0));
    return result;
}

} // namespace Core::Ui
