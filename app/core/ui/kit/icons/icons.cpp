#include "core/ui/kit/icons/icons.h"

#include "core/ui/kit/icons/iconpainting.h"

#include <QPainter>
#include <QPainterPath>

namespace Core::Ui {

namespace {

void paintIcon(QPainter &p, IconKind kind, const QColor &color)
{
    switch (kind) {
    case IconKind::Help: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath hook;
        hook.moveTo(9.2, 9.4);
        hook.cubicTo(9.4, 7.8, 10.6, 7.0, 12.0, 7.0);
        hook.cubicTo(13.6, 7.0, 14.8, 8.1, 14.8, 9.5);
        hook.cubicTo(14.8, 11.4, 12.0, 11.6, 12.0, 13.8);
        p.drawPath(hook);
        IconPainting::dots(p, color, {{12, 17}}, 1.2);
        break;
    }
    case IconKind::AddPhoto: {
        p.drawPath(IconPainting::cornerlessFrame(QRectF(4, 4, 16, 16), 2, 13, 11));
        IconPainting::hills(p);
        p.drawLine(QPointF(19, 2.5), QPointF(19, 8.5));
        p.drawLine(QPointF(16, 5.5), QPointF(22, 5.5));
        break;
    }
    case IconKind::Close:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case IconKind::Photo:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
        IconPainting::hills(p);
        IconPainting::dots(p, color, {{15.5, 8.5}}, 1.5);
        break;
    }
}

} // namespace

QPixmap iconPixmap(IconKind kind, int size, const QColor &color, qreal devicePixelRatio)
{
    return IconPainting::drawIcon(size, devicePixelRatio, color, 2.0,
                                  [&](QPainter &p) { paintIcon(p, kind, color); });
}

QIcon icon(IconKind kind, const QColor &color, int size)
{
    return IconPainting::iconAtBothRatios([&](qreal ratio) { return iconPixmap(kind, size, color, ratio); });
}

} // namespace Core::Ui
