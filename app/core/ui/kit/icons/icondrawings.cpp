/*
 * Turns an icon of the catalogue into painter calls, through one switch whose cases hold fixed
 * coordinates, with x growing to the right and y growing downwards. strokeWidth() gives the width
 * for the pen, and paintIcon() then expects a painter already scaled to the grid, carrying that
 * pen and no brush, so that closed shapes stay hollow. Figures that several icons need come from
 * the local helpers or from the shared shapes of IconPainting. Nothing is kept between calls; what
 * one icon leaves behind lives only in the painter it was given.
 */
#include "core/ui/kit/icons/icondrawings.h"

#include "core/ui/kit/icons/iconpainting.h"

#include <QPainterPath>

#include <cmath>

namespace Core::Ui::IconPainting {

namespace {

// Head and shoulders placed relative to the head's centre, with `scale` stretching the geometry
// but not the pen. At (9, 7.5) and scale 1 the shoulders run from x = 3 to x = 15 and end at y =
// 18.5.
void drawPerson(QPainter &p, QPointF head, double scale)
{
    p.drawEllipse(head, 3.2 * scale, 3.2 * scale);
    QPainterPath body;
    body.moveTo(head.x() - 6 * scale, head.y() + 11 * scale);
    // Both control points lie at the same height, so the curve is symmetrical and peaks a quarter
    // of the way from them to the ends: 0.75 * 6 + 0.25 * 11 = 7.25 below the head's centre.
    body.cubicTo(head.x() - 6 * scale, head.y() + 6 * scale, head.x() + 6 * scale,
                 head.y() + 6 * scale, head.x() + 6 * scale, head.y() + 11 * scale);
    p.drawPath(body);
}

// A ring with eight short teeth. Each tooth is 1.6 units long whatever the radius, so radius 2 at
// (18, 17) reaches 3.6 from the centre, from x = 14.4 to x = 21.6.
void drawGear(QPainter &p, QPointF centre, double radius)
{
    p.drawEllipse(centre, radius, radius);
    for (int i = 0; i < 8; ++i) {
        // The state is saved and restored for each tooth because translate() and rotate() add to
        // the transform in force; without that the second tooth would start from the first one's
        // moved and turned axes.
        p.save();
        p.translate(centre);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(0, radius), QPointF(0, radius + 1.6));
        p.restore();
    }
}

// An open circle in `circle` from `startAngle` over `sweep` degrees, with a two-stroke arrow head
// from `tip` (where the circle starts) to `barbA` and `barbB`.
void circularArrow(QPainter &p, const QRectF &circle, double startAngle, double sweep, QPointF tip,
                   QPointF barbA, QPointF barbB)
{
    QPainterPath arc;
    // Moves to the start of the arc first, since arcTo() on its own would join the path's origin
    // at (0, 0) to the circle with a line. Angles are in degrees from three o'clock,
    // counter-clockwise when positive, so a negative sweep runs clockwise.
    arc.arcMoveTo(circle, startAngle);
    arc.arcTo(circle, startAngle, sweep);
    p.drawPath(arc);
    // The tip is not worked out from `startAngle`; the caller must pass a point that agrees with
    // it, or the head comes away from the arc.
    p.drawLine(tip, barbA);
    p.drawLine(tip, barbB);
}

// An open arrow head, 7 units high. The sign of `dx` turns it: a positive value puts the barbs
// left of the tip, so it points right, and a negative value makes it point left.
void arrowHead(QPainter &p, QPointF tip, double dx)
{
    p.drawPolyline(QPolygonF(
        {QPointF(tip.x() - dx, tip.y() - 3.5), tip, QPointF(tip.x() - dx, tip.y() + 3.5)}));
}

// A head and shoulders, the head centred on `head`.
void personOutline(QPainter &p, QPointF head)
{
    p.drawEllipse(head, 3.6, 3.6);
    QPainterPath body;
    body.moveTo(head.x() - 7, head.y() + 12.5);
    // The shoulders peak 0.75 * 6.5 + 0.25 * 12.5 = 8 below the head's centre. For a head at y =
    // 7.5 that is y = 15.5, with the ends at y = 20.
    body.cubicTo(head.x() - 7, head.y() + 6.5, head.x() + 7, head.y() + 6.5, head.x() + 7,
                 head.y() + 12.5);
    p.drawPath(body);
}

} // namespace

// The width depends on the order of the Icon enumeration: everything declared before PointOfSale
// gets 2.0, PointOfSale and all after it 1.8. Moving an enumerator across that border, or adding
// one, settles its width by position.
qreal strokeWidth(Icon kind)
{
    // The icons of the accounts, the fields and the quotations are drawn a little bolder.
    return kind < Icon::PointOfSale ? 2.0 : 1.8;
}

// Coordinates are grid units, not pixels, so the caller must have set the scale. Outlines take
// their colour from the painter's pen, while `color` goes to the dots and to the pen of the
// Settings teeth; the two should therefore be the same colour.
void paintIcon(QPainter &p, Icon kind, const QColor &color)
{
    // There is no default case: an icon without a case of its own draws nothing, and a new
    // enumerator needs its drawing here.
    switch (kind) {
    case Icon::Help: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath hook;
        hook.moveTo(9.2, 9.4);
        hook.cubicTo(9.4, 7.8, 10.6, 7.0, 12.0, 7.0);
        hook.cubicTo(13.6, 7.0, 14.8, 8.1, 14.8, 9.5);
        hook.cubicTo(14.8, 11.4, 12.0, 11.6, 12.0, 13.8);
        p.drawPath(hook);
        // The hook ends at y = 13.8 and the dot begins at 17 - 1.2 = 15.8, which leaves a gap even
        // after the round cap adds half the pen's width.
        dots(p, color, {{12, 17}}, 1.2);
        break;
    }
    case Icon::AddPhoto: {
        // The frame stops at x = 13 on the top edge and at y = 11 on the right one. That leaves
        // the corner free for the plus sign, which covers 16 to 22 across and 2.5 to 8.5 down.
        p.drawPath(cornerlessFrame(QRectF(4, 4, 16, 16), 2, 13, 11));
        hills(p);
        p.drawLine(QPointF(19, 2.5), QPointF(19, 8.5));
        p.drawLine(QPointF(16, 5.5), QPointF(22, 5.5));
        break;
    }
    case Icon::Close:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case Icon::Photo:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
        // The hills have fixed coordinates, so the frame here must stay the same 16 x 16 square at
        // (4, 4) as in AddPhoto.
        hills(p);
        dots(p, color, {{15.5, 8.5}}, 1.5);
        break;
    case Icon::Eye:
    case Icon::EyeOff: {
        QPainterPath eye;
        // Two curves mirrored about y = 12 form the lids. They peak at 0.75 * 6.5 + 0.25 * 12 =
        // 7.875 and at 16.125, which leaves room for the ring of radius 3 in the middle.
        eye.moveTo(2.5, 12);
        eye.cubicTo(5.5, 6.5, 18.5, 6.5, 21.5, 12);
        eye.cubicTo(18.5, 17.5, 5.5, 17.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        // Both icons share the eye and differ only in this stroke, so a change to the eye reaches
        // both.
        if (kind == Icon::EyeOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case Icon::LockReset: {
        // The arc runs clockwise from 150 degrees to -150, leaving 60 degrees open on the left.
        // Its start on the circle of radius 9 round (12, 12) is 12 - 9 * cos 30 = 4.2 across and
        // 12 - 9 * sin 30 = 7.5 down, which is the tip passed here.
        circularArrow(p, QRectF(3, 3, 18, 18), 150, -300, QPointF(4.2, 7.5), QPointF(4.0, 11.2),
                      QPointF(7.8, 8.4));
        p.drawRoundedRect(QRectF(8.5, 11, 7, 5.5), 1, 1);
        // The shackle's feet stand at y = 11, the top edge of the body, so the two must move
        // together.
        shackle(p, 10, 14, 11, 9.6, 7.6);
        break;
    }
    case Icon::Shop: {
        QPainterPath awning;
        awning.moveTo(4, 9);
        awning.lineTo(5.5, 4);
        awning.lineTo(18.5, 4);
        awning.lineTo(20, 9);
        // Closing the awning draws its lower edge at y = 9, where both walls begin.
        awning.closeSubpath();
        p.drawPath(awning);
        p.drawLine(QPointF(5, 9), QPointF(5, 20));
        p.drawLine(QPointF(19, 9), QPointF(19, 20));
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        p.drawRect(QRectF(9.5, 13.5, 5, 6.5));
        break;
    }
    case Icon::ChevronRight:
        p.drawLine(QPointF(9.5, 6), QPointF(15.5, 12));
        p.drawLine(QPointF(15.5, 12), QPointF(9.5, 18));
        break;
    case Icon::Logout: {
        QPainterPath door;
        // The path is left open on the right, so the doorway has no stroke across the arrow that
        // leaves through it.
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
    case Icon::History:
        // Runs clockwise from 200 degrees over the top to 240, which leaves 40 degrees open at the
        // lower left. The tip sits close to the arc's start, about (4.0, 14.9).
        circularArrow(p, QRectF(3.5, 3.5, 17, 17), 200, -320, QPointF(4.2, 14.7),
                      QPointF(2.8, 11.6), QPointF(6.9, 12.9));
        p.drawLine(QPointF(12, 8), QPointF(12, 12.5));
        p.drawLine(QPointF(12, 12.5), QPointF(15, 14.5));
        break;
    case Icon::AdminPanel: {
        QPainterPath shield;
        shield.moveTo(12, 3);
        shield.lineTo(19, 6);
        shield.lineTo(19, 11.5);
        shield.cubicTo(19, 16, 15.8, 19.5, 12, 21);
        // The mirror image of the curve before it about x = 12 (19 becomes 5, 15.8 becomes 8.2),
        // so a change to one side has to be repeated on the other.
        shield.cubicTo(8.2, 19.5, 5, 16, 5, 11.5);
        shield.lineTo(5, 6);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawLine(QPointF(9, 12), QPointF(11.2, 14.2));
        p.drawLine(QPointF(11.2, 14.2), QPointF(15.2, 9.8));
        break;
    }
    case Icon::ManageAccounts:
        drawPerson(p, QPointF(9, 7.5), 1.0);
        drawGear(p, QPointF(18, 17), 2.0);
        break;
    case Icon::AddBusiness: {
        // The shop is drawn in separate strokes because its outline is broken at the lower right:
        // the floor stops at x = 13 and the right wall at y = 12, clear of the plus sign that
        // begins at x = 15 and y = 14.
        p.drawLine(QPointF(3, 9), QPointF(4.5, 4));
        p.drawLine(QPointF(4.5, 4), QPointF(15.5, 4));
        p.drawLine(QPointF(15.5, 4), QPointF(17, 9));
        p.drawLine(QPointF(3, 9), QPointF(17, 9));
        p.drawLine(QPointF(4, 9), QPointF(4, 19));
        p.drawLine(QPointF(4, 19), QPointF(13, 19));
        p.drawLine(QPointF(16, 9), QPointF(16, 12));
        p.drawLine(QPointF(18.5, 14), QPointF(18.5, 21));
        p.drawLine(QPointF(15, 17.5), QPointF(22, 17.5));
        break;
    }
    case Icon::CheckCircle:
        // The disc has to come before the tick, which would otherwise be covered. dots() leaves
        // the pen alone, so the tick needs its own.
        dots(p, color, {{12, 12}}, 10);
        // The tick is white whatever `color` is. This pen is not put back, so anything drawn after
        // it on the same painter would be white too.
        p.setPen(strokePen(Qt::white, 2.2));
        p.drawLine(QPointF(7.5, 12.3), QPointF(10.6, 15.4));
        p.drawLine(QPointF(10.6, 15.4), QPointF(16.6, 9.2));
        break;
    case Icon::Circle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        break;
    case Icon::Register:
        p.drawRoundedRect(QRectF(3.5, 10, 17, 10), 1.5, 1.5);
        p.drawRect(QRectF(7, 4, 10, 6));
        p.drawLine(QPointF(7, 15), QPointF(17, 15));
        break;
    case Icon::Note: {
        // A sheet with written lines and its lower corner folded.
        p.drawPolygon(QPolygonF(
            {QPointF(14, 20), QPointF(5, 20), QPointF(5, 4), QPointF(19, 4), QPointF(19, 15)}));
        // The polygon cuts the corner from (19, 15) to (14, 20), and these two strokes add the
        // flap folded back over the sheet.
        p.drawPolyline(QPolygonF({QPointF(14, 20), QPointF(14, 15), QPointF(19, 15)}));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 8.5));
        p.drawLine(QPointF(8.5, 12), QPointF(13, 12));
        break;
    }
    case Icon::Box: {
        // A closed carton seen from above and in front.
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(20, 7.5), QPointF(20, 16.5),
                                 QPointF(12, 21), QPointF(4, 16.5), QPointF(4, 7.5)}));
        // The three visible faces meet at (12, 12): these two edges bound the top, and the next
        // stroke parts the two sides.
        p.drawPolyline(QPolygonF({QPointF(4, 7.5), QPointF(12, 12), QPointF(20, 7.5)}));
        p.drawLine(QPointF(12, 12), QPointF(12, 21));
        break;
    }
    case Icon::Scissors:
        p.drawEllipse(QPointF(6.5, 17.5), 2.8, 2.8);
        p.drawEllipse(QPointF(17.5, 17.5), 2.8, 2.8);
        // Each blade starts on the rim of a ring: (8.4, 15.4) is about 2.8 from (6.5, 17.5). The
        // second blade mirrors the first about x = 12, so they cross on the middle line.
        p.drawLine(QPointF(8.4, 15.4), QPointF(17, 4));
        p.drawLine(QPointF(15.6, 15.4), QPointF(7, 4));
        break;
    case Icon::Delete:
        // A bin with its lid and handle.
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF(
            {QPointF(9.5, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(14.5, 6.5)}));
        // A polyline stays open at the top, where the lid's line at y = 6.5 already closes the
        // bin.
        p.drawPolyline(
            QPolygonF({QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5)}));
        p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
        break;
    case Icon::Pdf: {
        // A page with its corner turned and an arrow down into a tray.
        QPainterPath page = cornerlessFrame(QRectF(5, 3, 14, 18), 1.5, 14, 8);
        // The frame ends at (19, 8) and began at (14, 3), so closing it draws the slanted edge of
        // the turned corner; the polyline below adds the flap.
        page.closeSubpath();
        p.drawPath(page);
        p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)}));
        p.drawLine(QPointF(12, 10.5), QPointF(12, 17));
        p.drawPolyline(QPolygonF({QPointF(9, 14), QPointF(12, 17), QPointF(15, 14)}));
        break;
    }
    case Icon::Restore:
        // Turning back: an open circle with an arrow head, and the hands of a clock.
        circularArrow(p, QRectF(4, 3.5, 17, 17), 200, -320, QPointF(4.7, 14.7), QPointF(3.3, 11.6),
                      QPointF(7.4, 12.9));
        p.drawLine(QPointF(12.5, 8), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 12.5), QPointF(15.5, 14.5));
        break;
    case Icon::Save:
        // A disk with its label and shutter.
        p.drawPolygon(QPolygonF(
            {QPointF(4, 4), QPointF(17, 4), QPointF(20, 7), QPointF(20, 20), QPointF(4, 20)}));
        p.drawRect(QRectF(8, 4, 7, 5));
        p.drawRoundedRect(QRectF(7.5, 13, 9, 7), 1, 1);
        break;
    case Icon::PersonSearch:
        // A person with a magnifying glass over the shoulder.
        drawPerson(p, QPointF(9, 7.5), 1.0);
        p.drawEllipse(QPointF(17, 15), 3, 3);
        // The handle starts about 3.1 from the centre of the glass, just on its rim of radius 3.
        p.drawLine(QPointF(19.2, 17.2), QPointF(21.5, 19.5));
        break;
    case Icon::PointOfSale: {
        p.drawRoundedRect(QRectF(6, 3, 12, 6), 1.5, 1.5);
        p.drawLine(QPointF(12, 9), QPointF(12, 12));
        p.drawRoundedRect(QRectF(3, 12, 18, 8.5), 2, 2);
        dots(p, color, {{7.5, 16.2}, {12, 16.2}, {16.5, 16.2}}, 1.1);
        break;
    }
    case Icon::CalendarMonth: {
        p.drawRoundedRect(QRectF(4, 5, 16, 15), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8.5, 3), QPointF(8.5, 6.5));
        p.drawLine(QPointF(15.5, 3), QPointF(15.5, 6.5));
        dots(p, color, {{8.5, 13.5}, {12, 13.5}, {15.5, 13.5}, {8.5, 16.8}, {12, 16.8}}, 1.0);
        break;
    }
    case Icon::Inventory: {
        p.drawRoundedRect(QRectF(3, 4, 18, 5), 1.5, 1.5);
        QPainterPath body;
        body.moveTo(4.5, 9);
        body.lineTo(4.5, 19);
        body.arcTo(QRectF(4.5, 17, 2, 2), 180, 90);
        body.lineTo(18.5, 20);
        body.lineTo(19.5, 20);
        body.lineTo(19.5, 9);
        p.drawPath(body);
        p.drawLine(QPointF(10, 13), QPointF(14, 13));
        break;
    }
    case Icon::Chair: {
        // The parts touch by their numbers: the back ends at 3 + 8.5 = 11.5, where the seat
        // begins, and the seat ends at 16, where the legs begin.
        p.drawRoundedRect(QRectF(7, 3, 10, 8.5), 2, 2);
        p.drawRoundedRect(QRectF(4.5, 11.5, 15, 4.5), 2, 2);
        p.drawLine(QPointF(7, 16), QPointF(7, 21));
        p.drawLine(QPointF(17, 16), QPointF(17, 21));
        break;
    }
    case Icon::People: {
        p.drawEllipse(QPointF(9, 8), 3.2, 3.2);
        p.drawEllipse(QPointF(16.5, 9), 2.5, 2.5);
        QPainterPath left;
        left.moveTo(3, 19.5);
        left.cubicTo(3, 13.8, 15, 13.8, 15, 19.5);
        p.drawPath(left);
        QPainterPath right;
        // The second figure's shoulder starts at x = 16, past the first one's end at x = 15, so
        // the outlines do not cross and it seems to stand behind.
        right.moveTo(16, 14.3);
        right.cubicTo(19, 14.3, 21, 16, 21, 19.5);
        p.drawPath(right);
        break;
    }
    case Icon::Wallet: {
        p.drawRoundedRect(QRectF(3, 5, 17, 14), 2.5, 2.5);
        p.drawRoundedRect(QRectF(12.5, 9.5, 8.5, 5.5), 1.5, 1.5);
        // The dot lies at the middle height of the clasp: 9.5 + 5.5 / 2 = 12.25.
        dots(p, color, {{16, 12.25}}, 1.2);
        break;
    }
    case Icon::Insights: {
        p.drawPolyline(
            QPolygonF({QPointF(4, 18), QPointF(9, 11.5), QPointF(13, 15), QPointF(19.5, 6.5)}));
        // The dots repeat the corners of the line above, so a point moved in one list must be
        // moved in the other.
        dots(p, color, {{4, 18}, {9, 11.5}, {13, 15}, {19.5, 6.5}}, 1.8);
        break;
    }
    case Icon::RequestQuote: {
        QPainterPath page = cornerlessFrame(QRectF(5, 3, 14, 18), 1.5, 14, 8);
        page.closeSubpath();
        p.drawPath(page);
        p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)}));
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        p.drawLine(QPointF(8.5, 15), QPointF(15.5, 15));
        p.drawLine(QPointF(8.5, 18), QPointF(12.5, 18));
        break;
    }
    case Icon::Settings: {
        p.drawEllipse(QPointF(12, 12), 6, 6);
        p.drawEllipse(QPointF(12, 12), 2.4, 2.4);
        p.save();
        // The teeth need a thick pen with flat caps, as round caps would lengthen each by half its
        // width and round it off. The surrounding save and restore keep this pen from later
        // strokes.
        p.setPen(QPen(color, 3.2, Qt::SolidLine, Qt::FlatCap));
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4.0;
            // Teeth run from radius 6.5 to 9. The ring of radius 6 is stroked 1.8 wide and reaches
            // 6.9, so they begin inside its line and leave no gap. For i = 1 the tooth goes from
            // about 16.6 to 18.4 on both axes.
            p.drawLine(QPointF(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a)),
                       QPointF(12 + 9 * std::cos(a), 12 + 9 * std::sin(a)));
        }
        p.restore();
        break;
    }
    case Icon::SwapHoriz: {
        p.drawLine(QPointF(4, 8.5), QPointF(19, 8.5));
        arrowHead(p, QPointF(19, 8.5), 3.5);
        p.drawLine(QPointF(20, 15.5), QPointF(5, 15.5));
        // The negative offset turns this head to the left, against the one above.
        arrowHead(p, QPointF(5, 15.5), -3.5);
        break;
    }
    case Icon::Menu: {
        for (const double y : {6.5, 12.0, 17.5})
            p.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    }
    case Icon::ArrowBack: {
        p.drawLine(QPointF(19.5, 12), QPointF(5, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
        break;
    }
    case Icon::CloudOff: {
        QPainterPath cloud;
        cloud.moveTo(6.5, 18.5);
        cloud.cubicTo(3.2, 18.5, 2.6, 13.8, 5.8, 13.1);
        cloud.cubicTo(5.9, 9.3, 10, 6.8, 13.2, 8.6);
        cloud.cubicTo(15.8, 6.9, 19.4, 8.8, 18.7, 12.4);
        cloud.cubicTo(21.8, 13, 21.6, 18.5, 17.8, 18.5);
        cloud.closeSubpath();
        p.drawPath(cloud);
        p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    }
    case Icon::LockClock: {
        p.drawRoundedRect(QRectF(2.5, 10, 12.5, 10.5), 2, 2);
        shackle(p, 5.5, 12, 10, 7.5, 3);
        // The clock sits over the lock's corner: clear a ring round it first.
        p.save();
        // Clear mode wipes whatever the painter has drawn so far back to transparent, so the lock
        // must be drawn before it and the clock after. It would also cut into a background, so the
        // icon needs a surface of its own.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        // A brush is needed for the disc to cover any area; in Clear mode its colour plays no
        // part.
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(17, 16.5), 6.2, 6.2);
        p.restore();
        // The restored pen draws the clock's ring out to 4.6 + 0.9 = 5.5, inside the cleared disc
        // of 6.2, so a gap of 0.7 parts it from the lock.
        p.drawEllipse(QPointF(17, 16.5), 4.6, 4.6);
        p.drawPolyline(QPolygonF({QPointF(17, 14), QPointF(17, 16.7), QPointF(18.8, 17.8)}));
        break;
    }
    case Icon::Lock: {
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        // The feet meet the top of the body at y = 11. LockOpen has the same body and ends its
        // shackle at y = 8, three units higher.
        shackle(p, 8, 16, 11, 7, 3);
        break;
    }
    case Icon::LockOpen: {
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        shackle(p, 8, 16, 8, 5, 1); // lifted off the body
        break;
    }
    case Icon::Undo: {
        QPainterPath path;
        path.moveTo(5, 10);
        path.lineTo(14, 10);
        path.cubicTo(22, 10, 22, 20, 14, 20);
        path.lineTo(9, 20);
        p.drawPath(path);
        p.drawLine(QPointF(5, 10), QPointF(9, 6));
        p.drawLine(QPointF(5, 10), QPointF(9, 14));
        break;
    }
    case Icon::Payments: {
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
        p.drawLine(QPointF(6, 9.5), QPointF(6, 14.5));
        p.drawLine(QPointF(18, 9.5), QPointF(18, 14.5));
        break;
    }
    case Icon::CurrencyExchange: {
        // drawArc() counts in sixteenths of a degree, unlike arcTo(), hence the factor 16. The
        // arcs cover 30 to 180 and 210 to 360 degrees, leaving two gaps of 30.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        // The middle point sits at the start of the first arc: 12 + 8 * cos 30 = 18.9 across and
        // 12 - 8 * sin 30 = 8 down. The other head matches the second arc at 210 degrees in the
        // same way.
        p.drawPolyline(QPolygonF({QPointF(16.5, 4.5), QPointF(19, 8), QPointF(15, 8.5)}));
        p.drawPolyline(QPolygonF({QPointF(7.5, 19.5), QPointF(5, 16), QPointF(9, 15.5)}));
        p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
        break;
    }
    case Icon::CreditCard: {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(6.5, 15), QPointF(10, 15));
        break;
    }
    case Icon::Bank: {
        p.drawPolygon(QPolygonF({QPointF(3.5, 9), QPointF(12, 4), QPointF(20.5, 9)}));
        for (qreal x : {6.5, 10.2, 13.8, 17.5})
            p.drawLine(QPointF(x, 11), QPointF(x, 17));
        p.drawLine(QPointF(3.5, 20), QPointF(20.5, 20));
        break;
    }
    case Icon::Receipt: {
        // The lower edge zigzags between y = 21 and y = 19.5 like torn paper.
        p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(19, 3), QPointF(19, 21),
                                 QPointF(16.5, 19.5), QPointF(14, 21), QPointF(12, 19.5),
                                 QPointF(10, 21), QPointF(7.5, 19.5), QPointF(5, 21)}));
        p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        p.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
        break;
    }
    case Icon::Print: {
        p.drawRect(QRectF(7, 3.5, 10, 5));
        p.drawRoundedRect(QRectF(3.5, 8.5, 17, 8.5), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 6.5));
        break;
    }
    case Icon::Person: {
        personOutline(p, QPointF(12, 7.5));
        break;
    }
    case Icon::PersonAdd: {
        // The figure stands two units left of the one in Person, so that its head ends at x =
        // 13.6, short of the plus sign that starts at x = 16.
        personOutline(p, QPointF(10, 7.5));
        p.drawLine(QPointF(19, 8), QPointF(19, 14));
        p.drawLine(QPointF(16, 11), QPointF(22, 11));
        break;
    }
    case Icon::Search: {
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
        break;
    }
    case Icon::Refresh: {
        QPainterPath arc;
        const QRectF circle(5, 5, 14, 14);
        arc.arcMoveTo(circle, 60);
        // The sweep is positive, so the arc runs counter-clockwise from 60 degrees round to 360
        // and leaves the upper right open. Its start, about (15.5, 5.9), is where both barbs meet.
        arc.arcTo(circle, 60, 300);
        p.drawPath(arc);
        p.drawLine(QPointF(15.5, 5.9), QPointF(15.8, 2.4));
        p.drawLine(QPointF(15.5, 5.9), QPointF(19.0, 6.6));
        break;
    }
    case Icon::Add: {
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    }
    case Icon::CheckCircleOutline: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        // Here the tick takes the painter's pen, unlike the white one of the filled CheckCircle.
        p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
        break;
    }
    case Icon::Warning:
        // A triangle with an exclamation mark.
        p.drawPolygon(QPolygonF({QPointF(12, 3.5), QPointF(21.5, 20), QPointF(2.5, 20)}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        dots(p, color, {{12, 17}}, 1.1);
        break;
    case Icon::ShoppingCart:
        // One stroke makes handle and basket. Its last point, (6.3, 7.5), falls on the slanted
        // side from (5.5, 4) to (8, 15.5), which closes the basket without a separate line.
        p.drawPolyline(QPolygonF({QPointF(2.5, 4), QPointF(5.5, 4), QPointF(8, 15.5),
                                  QPointF(18.5, 15.5), QPointF(20.5, 7.5), QPointF(6.3, 7.5)}));
        dots(p, color, {{9, 19.5}, {17.5, 19.5}}, 1.5);
        break;
    case Icon::Remove:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Icon::MoreVert:
        dots(p, color, {{12, 5.5}, {12, 12}, {12, 18.5}}, 1.9);
        break;
    case Icon::ChevronLeft:
        // ChevronRight mirrored about x = 12: 9.5 becomes 14.5 and 15.5 becomes 8.5.
        p.drawLine(QPointF(14.5, 6), QPointF(8.5, 12));
        p.drawLine(QPointF(8.5, 12), QPointF(14.5, 18));
        break;
    case Icon::Schedule:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
        break;
    case Icon::Event:
        // A calendar leaf with one day marked.
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        p.drawRect(QRectF(13, 13.5, 3.5, 3.5));
        break;
    case Icon::PersonOff:
        personOutline(p, QPointF(12, 7.5));
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case Icon::Cancel:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        break;
    case Icon::WifiOff:
        // The arcs of a wireless signal, struck through.
        p.drawArc(QRectF(2.5, 6, 19, 19), 45 * 16, 90 * 16);
        p.drawArc(QRectF(6, 9.5, 12, 12), 45 * 16, 90 * 16);
        dots(p, color, {{12, 18.5}}, 1.4);
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case Icon::Scan:
        // The four corners of the scanner's window and the bars of a code inside it.
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)}));
        p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(21, 3), QPointF(21, 8)}));
        p.drawPolyline(QPolygonF({QPointF(3, 16), QPointF(3, 21), QPointF(8, 21)}));
        p.drawPolyline(QPolygonF({QPointF(16, 21), QPointF(21, 21), QPointF(21, 16)}));
        for (const double x : {7.5, 10.5, 12.5, 15.0, 16.5})
            p.drawLine(QPointF(x, 7.5), QPointF(x, 16.5));
        break;
    }
}

} // namespace Core::Ui::IconPainting
