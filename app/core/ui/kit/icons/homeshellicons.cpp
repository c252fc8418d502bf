/*
 * Draws the shell's icons by name, from a table that maps each name to a function painting on the
 * 24-unit grid. shellIconPixmap() has drawIcon() supply the painter and looks the name up while
 * painting. Outlines use the pen already set on the painter, while the colour is passed along for
 * dots and for drawings that need another pen.
 */
#include "core/ui/kit/icons/homeshellicons.h"

#include "core/ui/kit/icons/iconpainting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

using Draw = std::function<void(QPainter &, const QColor &)>;

using IconPainting::dots;

// The sign of `dx` sets the direction, as the barbs lie `dx` behind the tip. The tip (19, 8.5)
// with 3.5 puts them at x 15.5, pointing right; (5, 15.5) with -3.5 puts them at 8.5, pointing
// left.
void arrowHead(QPainter &p, QPointF tip, double dx)
{
    p.drawPolyline(QPolygonF({QPointF(tip.x() - dx, tip.y() - 3.5), tip, QPointF(tip.x() - dx, tip.y() + 3.5)}));
}

const std::map<QString, Draw> &drawings()
{
    // Built on the first call and kept, so later icons only pay for the lookup.
    static const std::map<QString, Draw> table = {
        {u"point_of_sale"_s,
         [](QPainter &p, const QColor &c) {
             p.drawRoundedRect(QRectF(6, 3, 12, 6), 1.5, 1.5);
             // The stem joins the display's lower edge at y 9 to the top of the base at 12, so
             // moving either box means changing it.
             p.drawLine(QPointF(12, 9), QPointF(12, 12));
             p.drawRoundedRect(QRectF(3, 12, 18, 8.5), 2, 2);
             dots(p, c, {{7.5, 16.2}, {12, 16.2}, {16.5, 16.2}}, 1.1);
         }},
        {u"calendar_month"_s,
         [](QPainter &p, const QColor &c) {
             p.drawRoundedRect(QRectF(4, 5, 16, 15), 2, 2);
             p.drawLine(QPointF(4, 10), QPointF(20, 10));
             // The two rings start above the sheet and cross its top edge at y 5.
             p.drawLine(QPointF(8.5, 3), QPointF(8.5, 6.5));
             p.drawLine(QPointF(15.5, 3), QPointF(15.5, 6.5));
             dots(p, c, {{8.5, 13.5}, {12, 13.5}, {15.5, 13.5}, {8.5, 16.8}, {12, 16.8}}, 1.0);
         }},
        {u"inventory_2"_s,
         [](QPainter &p, const QColor &) {
             p.drawRoundedRect(QRectF(3, 4, 18, 5), 1.5, 1.5);
             QPainterPath body;
             // The body starts at the lid's lower edge, y 9, and needs no top line of its own. It
             // is inset 1.5 on both sides of the lid.
             body.moveTo(4.5, 9);
             body.lineTo(4.5, 19);
             body.arcTo(QRectF(4.5, 17, 2, 2), 180, 90);
             body.lineTo(18.5, 20);
             body.lineTo(19.5, 20);
             body.lineTo(19.5, 9);
             p.drawPath(body);
             p.drawLine(QPointF(10, 13), QPointF(14, 13));
         }},
        {u"chair"_s,
         [](QPainter &p, const QColor &) {
             p.drawRoundedRect(QRectF(7, 3, 10, 8.5), 2, 2);
             // Back, seat and legs meet without gaps: the back ends at 11.5 where the seat starts,
             // and the seat ends at 16 where the legs start.
             p.drawRoundedRect(QRectF(4.5, 11.5, 15, 4.5), 2, 2);
             p.drawLine(QPointF(7, 16), QPointF(7, 21));
             p.drawLine(QPointF(17, 16), QPointF(17, 21));
         }},
        {u"people"_s,
         [](QPainter &p, const QColor &) {
             p.drawEllipse(QPointF(9, 8), 3.2, 3.2);
             p.drawEllipse(QPointF(16.5, 9), 2.5, 2.5);
             QPainterPath left;
             left.moveTo(3, 19.5);
             left.cubicTo(3, 13.8, 15, 13.8, 15, 19.5);
             p.drawPath(left);
             QPainterPath right;
             // Only the outer shoulder of the person behind is drawn. It starts at x 16, just past
             // the front person's shoulders, which end at 15, so the lines do not cross.
             right.moveTo(16, 14.3);
             right.cubicTo(19, 14.3, 21, 16, 21, 19.5);
             p.drawPath(right);
         }},
        {u"account_balance_wallet"_s,
         [](QPainter &p, const QColor &c) {
             p.drawRoundedRect(QRectF(3, 5, 17, 14), 2.5, 2.5);
             // The clasp runs to x 21, one unit past the wallet's edge at 20, and the dot's y of
             // 12.25 is its middle height.
             p.drawRoundedRect(QRectF(12.5, 9.5, 8.5, 5.5), 1.5, 1.5);
             dots(p, c, {{16, 12.25}}, 1.2);
         }},
        {u"insights"_s,
         [](QPainter &p, const QColor &c) {
             p.drawPolyline(QPolygonF({QPointF(4, 18), QPointF(9, 11.5), QPointF(13, 15), QPointF(19.5, 6.5)}));
             // These are the corners of the line above, so both lists must change together.
             dots(p, c, {{4, 18}, {9, 11.5}, {13, 15}, {19.5, 6.5}}, 1.8);
         }},
        {u"request_quote"_s,
         [](QPainter &p, const QColor &) {
             QPainterPath page = IconPainting::cornerlessFrame(QRectF(5, 3, 14, 18), 1.5, 14, 8);
             page.closeSubpath();
             p.drawPath(page);
             // The fold's inner corner (14, 8) has to match the last two arguments given to
             // cornerlessFrame().
             p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)}));
             p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
             p.drawLine(QPointF(8.5, 15), QPointF(15.5, 15));
             p.drawLine(QPointF(8.5, 18), QPointF(12.5, 18));
         }},
        {u"settings"_s,
         [](QPainter &p, const QColor &c) {
             p.drawEllipse(QPointF(12, 12), 6, 6);
             p.drawEllipse(QPointF(12, 12), 2.4, 2.4);
             p.save();
             // Flat caps keep the thick teeth square and exactly as long as their lines, from 6.5
             // to 9 units off the centre. The first runs from (18.5, 12) to (21, 12). The saved
             // state brings the thin pen back afterwards.
             p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::FlatCap));
             for (int i = 0; i < 8; ++i) {
                 const double a = i * M_PI / 4.0;
                 p.drawLine(QPointF(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a)),
                            QPointF(12 + 9 * std::cos(a), 12 + 9 * std::sin(a)));
             }
             p.restore();
         }},
        {u"swap_horiz"_s,
         [](QPainter &p, const QColor &) {
             p.drawLine(QPointF(4, 8.5), QPointF(19, 8.5));
             arrowHead(p, QPointF(19, 8.5), 3.5);
             // The first arrow turned by half a circle about (12, 12): x 4 and 19 become 20 and 5,
             // and y 8.5 becomes 15.5.
             p.drawLine(QPointF(20, 15.5), QPointF(5, 15.5));
             arrowHead(p, QPointF(5, 15.5), -3.5);
         }},
        {u"menu"_s,
         [](QPainter &p, const QColor &) {
             for (const double y : {6.5, 12.0, 17.5})
                 p.drawLine(QPointF(4, y), QPointF(20, y));
         }},
        {u"arrow_back"_s,
         [](QPainter &p, const QColor &) {
             p.drawLine(QPointF(19.5, 12), QPointF(5, 12));
             // The middle point is the shaft's left end, and the barbs go back 6 units across and
             // 6 up or down, at 45 degrees.
             p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
         }},
        {u"cloud_off"_s,
         [](QPainter &p, const QColor &) {
             QPainterPath cloud;
             cloud.moveTo(6.5, 18.5);
             cloud.cubicTo(3.2, 18.5, 2.6, 13.8, 5.8, 13.1);
             cloud.cubicTo(5.9, 9.3, 10, 6.8, 13.2, 8.6);
             cloud.cubicTo(15.8, 6.9, 19.4, 8.8, 18.7, 12.4);
             cloud.cubicTo(21.8, 13, 21.6, 18.5, 17.8, 18.5);
             // Closing the path draws the flat base at y 18.5.
             cloud.closeSubpath();
             p.drawPath(cloud);
             p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
         }},
        {u"lock_clock"_s,
         [](QPainter &p, const QColor &) {
             p.drawRoundedRect(QRectF(2.5, 10, 12.5, 10.5), 2, 2);
             IconPainting::shackle(p, 5.5, 12, 10, 7.5, 3);
             // The clock sits over the lock's corner: clear a ring round it first.
             p.save();
             // Clear mode erases to transparent whatever the brush colour, which only has to be
             // solid. Without a pen the hole keeps its radius of 6.2, 1.6 more than the clock's.
             // The state must be restored before the clock is drawn, or the clock would erase as
             // well.
             p.setCompositionMode(QPainter::CompositionMode_Clear);
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::black);
             p.drawEllipse(QPointF(17, 16.5), 6.2, 6.2);
             p.restore();
             p.drawEllipse(QPointF(17, 16.5), 4.6, 4.6);
             p.drawPolyline(QPolygonF({QPointF(17, 14), QPointF(17, 16.7), QPointF(18.8, 17.8)}));
         }},
    };
    return table;
}

} // namespace

QPixmap shellIconPixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    return IconPainting::drawIcon(size, devicePixelRatio, color, 1.8, [&](QPainter &p) {
        // An unknown name gives a plain dot in the middle rather than an empty pixmap, so a
        // mistyped name shows up on screen.
        const auto found = drawings().find(name);
        if (found != drawings().end())
            found->second(p, color);
        else
            dots(p, color, {{12, 12}}, 3);
    });
}

} // namespace Core::Ui
