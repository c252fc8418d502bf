/*
 * Draws each account icon from lines and curves placed on the 24-unit grid, with y growing
 * downwards. accountIcon() asks for one pixmap per pixel ratio, accountIconPixmap() has drawIcon()
 * supply the painter, and paintIcon() picks the strokes for the kind. Shapes shared by icons or
 * made of several parts have small helpers.
 */
#include "core/ui/kit/icons/accounticons.h"

#include "core/ui/kit/icons/iconpainting.h"

#include <QPainter>
#include <QPainterPath>

namespace Core::Ui {

namespace {

// The shoulders are an open curve with no base line. At scale 1 with the head at (9, 7.5), they
// run from (3, 18.5) to (15, 18.5) and peak at y 14.75, clear of the head, which ends at 10.7.
void drawPerson(QPainter &p, QPointF head, double scale)
{
    p.drawEllipse(head, 3.2 * scale, 3.2 * scale);
    QPainterPath body;
    body.moveTo(head.x() - 6 * scale, head.y() + 11 * scale);
    body.cubicTo(head.x() - 6 * scale, head.y() + 6 * scale, head.x() + 6 * scale, head.y() + 6 * scale,
                 head.x() + 6 * scale, head.y() + 11 * scale);
    p.drawPath(body);
}

void drawGear(QPainter &p, QPointF centre, double radius)
{
    p.drawEllipse(centre, radius, radius);
    for (int i = 0; i < 8; ++i) {
        // The translation and rotation would add up from tooth to tooth without save() and
        // restore(). The teeth are 1.6 long whatever the radius, so a gear of radius 2 reaches 3.6
        // from its centre.
        p.save();
        p.translate(centre);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(0, radius), QPointF(0, radius + 1.6));
        p.restore();
    }
}

// An open circle in `circle` from `startAngle` over `sweep` degrees, with a two-stroke arrow head
// from `tip` (where the circle starts) to `barbA` and `barbB`.
void circularArrow(QPainter &p, const QRectF &circle, double startAngle, double sweep, QPointF tip, QPointF barbA,
                   QPointF barbB)
{
    QPainterPath arc;
    // Starts the path on the circle itself; without it arcTo() would first draw a line from the
    // origin. Angles count anticlockwise from three o'clock, so a negative sweep runs clockwise.
    arc.arcMoveTo(circle, startAngle);
    arc.arcTo(circle, startAngle, sweep);
    p.drawPath(arc);
    p.drawLine(tip, barbA);
    p.drawLine(tip, barbB);
}

void paintIcon(QPainter &p, AccountIcon kind, const QColor &color)
{
    // The strokes use the pen the painter arrives with. There is no default case, so a kind
    // without a case here leaves the pixmap empty.
    switch (kind) {
    case AccountIcon::Eye:
    case AccountIcon::EyeOff: {
        QPainterPath eye;
        // Both lids bend towards control points at y 6.5 and 17.5 but only reach 7.875 and 16.125,
        // which leaves room round the iris of radius 3.
        eye.moveTo(2.5, 12);
        eye.cubicTo(5.5, 6.5, 18.5, 6.5, 21.5, 12);
        eye.cubicTo(18.5, 17.5, 5.5, 17.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (kind == AccountIcon::EyeOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case AccountIcon::LockReset: {
        // The circle has centre (12, 12) and radius 9, so 150 degrees lies at about (4.2, 7.5),
        // the tip given here. Changing the start angle means moving the tip and both barbs too.
        // The sweep of 300 leaves a gap of 60 degrees on the left.
        circularArrow(p, QRectF(3, 3, 18, 18), 150, -300, QPointF(4.2, 7.5), QPointF(4.0, 11.2), QPointF(7.8, 8.4));
        p.drawRoundedRect(QRectF(8.5, 11, 7, 5.5), 1, 1);
        IconPainting::shackle(p, 10, 14, 11, 9.6, 7.6);
        break;
    }
    case AccountIcon::Shop: {
        QPainterPath awning;
        awning.moveTo(4, 9);
        awning.lineTo(5.5, 4);
        awning.lineTo(18.5, 4);
        awning.lineTo(20, 9);
        awning.closeSubpath();
        p.drawPath(awning);
        p.drawLine(QPointF(5, 9), QPointF(5, 20));
        p.drawLine(QPointF(19, 9), QPointF(19, 20));
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        // The door's height of 6.5 from 13.5 brings it down to the floor line at 20.
        p.drawRect(QRectF(9.5, 13.5, 5, 6.5));
        break;
    }
    case AccountIcon::ChevronRight:
        p.drawLine(QPointF(9.5, 6), QPointF(15.5, 12));
        p.drawLine(QPointF(15.5, 12), QPointF(9.5, 18));
        break;
    case AccountIcon::Logout: {
        QPainterPath door;
        // The frame is left open on the right, where the arrow leaves.
        door.moveTo(10, 4);
        door.lineTo(5, 4);
        door.lineTo(5, 20);
        door.lineTo(10, 20);
        p.drawPath(door);
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawLine(QPointF(16.5, 8.5), QPointF(20, 12));
        p.drawLine(QPointF(16.5, 15.5), QPointF(20, 12));
        break;
    }
    case AccountIcon::History:
        circularArrow(p, QRectF(3.5, 3.5, 17, 17), 200, -320, QPointF(4.2, 14.7), QPointF(2.8, 11.6),
                      QPointF(6.9, 12.9));
        p.drawLine(QPointF(12, 8), QPointF(12, 12.5));
        p.drawLine(QPointF(12, 12.5), QPointF(15, 14.5));
        break;
    case AccountIcon::AdminPanel: {
        QPainterPath shield;
        shield.moveTo(12, 3);
        shield.lineTo(19, 6);
        shield.lineTo(19, 11.5);
        // The two curves mirror each other about x 12 (15.8 and 8.2 add up to 24), so a change to
        // one side needs the same on the other.
        shield.cubicTo(19, 16, 15.8, 19.5, 12, 21);
        shield.cubicTo(8.2, 19.5, 5, 16, 5, 11.5);
        shield.lineTo(5, 6);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawLine(QPointF(9, 12), QPointF(11.2, 14.2));
        p.drawLine(QPointF(11.2, 14.2), QPointF(15.2, 9.8));
        break;
    }
    case AccountIcon::ManageAccounts:
        drawPerson(p, QPointF(9, 7.5), 1.0);
        drawGear(p, QPointF(18, 17), 2.0);
        break;
    case AccountIcon::AddBusiness: {
        p.drawLine(QPointF(3, 9), QPointF(4.5, 4));
        p.drawLine(QPointF(4.5, 4), QPointF(15.5, 4));
        p.drawLine(QPointF(15.5, 4), QPointF(17, 9));
        p.drawLine(QPointF(3, 9), QPointF(17, 9));
        p.drawLine(QPointF(4, 9), QPointF(4, 19));
        // The floor stops at x 13 and the right wall at y 12 to leave the corner free for the plus
        // sign, whose arms span 15 to 22 and 14 to 21.
        p.drawLine(QPointF(4, 19), QPointF(13, 19));
        p.drawLine(QPointF(16, 9), QPointF(16, 12));
        p.drawLine(QPointF(18.5, 14), QPointF(18.5, 21));
        p.drawLine(QPointF(15, 17.5), QPointF(22, 17.5));
        break;
    }
    case AccountIcon::CheckCircle:
        // The disc goes first, as it would cover the tick. The tick needs a pen of its own because
        // the icon's colour would not show on the disc. The radius of 10 reaches just past the
        // outline of Circle, which has 9.
        IconPainting::dots(p, color, {{12, 12}}, 10);
        p.setPen(IconPainting::strokePen(Qt::white, 2.2));
        p.drawLine(QPointF(7.5, 12.3), QPointF(10.6, 15.4));
        p.drawLine(QPointF(10.6, 15.4), QPointF(16.6, 9.2));
        break;
    case AccountIcon::Circle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        break;
    case AccountIcon::Register:
        p.drawRoundedRect(QRectF(3.5, 10, 17, 10), 1.5, 1.5);
        // Ends at y 10, exactly where the wider base begins.
        p.drawRect(QRectF(7, 4, 10, 6));
        p.drawLine(QPointF(7, 15), QPointF(17, 15));
        break;
    }
}

} // namespace

QPixmap accountIconPixmap(AccountIcon kind, int size, const QColor &color, qreal devicePixelRatio)
{
    return IconPainting::drawIcon(size, devicePixelRatio, color, 2.0,
                                  [&](QPainter &p) { paintIcon(p, kind, color); });
}

QIcon accountIcon(AccountIcon kind, const QColor &color, int size)
{
    return IconPainting::iconAtBothRatios([&](qreal ratio) { return accountIconPixmap(kind, size, color, ratio); });
}

} // namespace Core::Ui
