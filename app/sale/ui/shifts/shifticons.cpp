/*
 * Draws the shift icons as strokes on a 24-unit grid and hands them out as QIcon. shiftIcon looks
 * in its cache first; on a miss, iconAtBothRatios gets a lambda that renders the strokes of
 * drawShiftIcon for a given pixel ratio.
 */
#include "sale/ui/shifts/shifticons.h"

#include "core/ui/kit/icons/iconpainting.h"

#include <QHash>
#include <QPair>

namespace Sale::Ui {

namespace {

using namespace Core::Ui::IconPainting;

void drawShiftIcon(QPainter &p, ShiftIcon kind)
{
    switch (kind) {
    case ShiftIcon::LockClosed:
    case ShiftIcon::LockOpen:
        // Both locks share this body, from y 11 to 21; only the last three shackle arguments
        // differ.
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        if (kind == ShiftIcon::LockClosed)
            shackle(p, 8, 16, 11, 7, 3);
        else
            shackle(p, 8, 16, 8, 5, 1); // lifted off the body
        break;
    case ShiftIcon::Receipt: {
        QPainterPath path;
        path.moveTo(6, 3);
        path.lineTo(18, 3);
        path.lineTo(18, 21);
        // The lower edge zigzags between y 21 and y 19, like torn paper.
        path.lineTo(15, 19);
        path.lineTo(12, 21);
        path.lineTo(9, 19);
        path.lineTo(6, 21);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(9, 8), QPointF(15, 8));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
        break;
    }
    case ShiftIcon::Printer:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case ShiftIcon::Undo: {
        QPainterPath path;
        path.moveTo(5, 10);
        path.lineTo(14, 10);
        // Both control points sit at x 22, so the curve itself reaches only x 20 at its middle:
        // (14 + 3*22 + 3*22 + 14) / 8.
        path.cubicTo(22, 10, 22, 20, 14, 20);
        path.lineTo(9, 20);
        p.drawPath(path);
        p.drawLine(QPointF(5, 10), QPointF(9, 6));
        p.drawLine(QPointF(5, 10), QPointF(9, 14));
        break;
    }
    }
}

} // namespace

QIcon shiftIcon(ShiftIcon kind, const QColor &color)
{
    // A long day's list asks for the same few icons thousands of times.
    static QHash<QPair<int, QRgb>, QIcon> cache;
    // The colour counts with its alpha, so one icon in two colours takes two entries. Entries are
    // not evicted.
    const QPair<int, QRgb> key(int(kind), color.rgba());
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    return cache[key] = iconAtBothRatios([kind, color](qreal ratio) {
               return drawIcon(24, ratio, color, 1.8,
                               [kind](QPainter &p) { drawShiftIcon(p, kind); });
           });
}

} // namespace Sale::Ui
