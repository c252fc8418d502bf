/*
 * Paints the payment icons from a table that maps each name to a small drawing function.
 * paymentIconPixmap() looks up the name and lets the shared drawIcon() helper run the function
 * with the requested size, pixel ratio and colour. The shapes use fixed coordinates between 3 and
 * 21, whatever size is asked for.
 */
#include "sale/ui/payment/paymenticons.h"

#include "core/ui/kit/icons/iconpainting.h"

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

namespace {

using Draw = std::function<void(QPainter &)>;

// The table is built on the first call and then kept. Returning a reference matters: find() and
// end() must come from the same map to be comparable.
const std::map<QString, Draw> &drawings()
{
    static const std::map<QString, Draw> table = {
        {u"payments"_s,
         [](QPainter &p) {
             p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
             p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
             p.drawLine(QPointF(6, 9.5), QPointF(6, 14.5));
             p.drawLine(QPointF(18, 9.5), QPointF(18, 14.5));
         }},
        {u"currency_exchange"_s,
         [](QPainter &p) {
             // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The arcs run
             // from 30 to 180 degrees and from 210 to 360, leaving two gaps of 30 degrees.
             p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
             p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
             p.drawPolyline(QPolygonF({QPointF(16.5, 4.5), QPointF(19, 8), QPointF(15, 8.5)}));
             p.drawPolyline(QPolygonF({QPointF(7.5, 19.5), QPointF(5, 16), QPointF(9, 15.5)}));
             p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
         }},
        {u"credit_card"_s,
         [](QPainter &p) {
             p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
             p.drawLine(QPointF(3, 10), QPointF(21, 10));
             p.drawLine(QPointF(6.5, 15), QPointF(10, 15));
         }},
        {u"bank"_s,
         [](QPainter &p) {
             p.drawPolygon(QPolygonF({QPointF(3.5, 9), QPointF(12, 4), QPointF(20.5, 9)}));
             for (qreal x : {6.5, 10.2, 13.8, 17.5})
                 p.drawLine(QPointF(x, 11), QPointF(x, 17));
             p.drawLine(QPointF(3.5, 20), QPointF(20.5, 20));
         }},
        {u"person"_s,
         [](QPainter &p) {
             p.drawEllipse(QPointF(12, 8), 3.6, 3.6);
             QPainterPath body;
             body.moveTo(5, 20);
             // The shoulders peak halfway along the curve, at y = (20 + 3·14 + 3·14 + 20) / 8 =
             // 15.5, below the head, which ends at 11.6.
             body.cubicTo(5, 14, 19, 14, 19, 20);
             body.closeSubpath();
             p.drawPath(body);
         }},
        {u"receipt"_s,
         [](QPainter &p) {
             // The lower edge alternates between y = 21 and y = 19.5 to look like torn paper.
             p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(19, 3), QPointF(19, 21),
                                      QPointF(16.5, 19.5), QPointF(14, 21), QPointF(12, 19.5),
                                      QPointF(10, 21), QPointF(7.5, 19.5), QPointF(5, 21)}));
             p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
             p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
             p.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
         }},
        {u"print"_s,
         [](QPainter &p) {
             p.drawRect(QRectF(7, 3.5, 10, 5));
             p.drawRoundedRect(QRectF(3.5, 8.5, 17, 8.5), 2, 2);
             p.drawRect(QRectF(7, 14, 10, 6.5));
         }},
    };
    return table;
}

} // namespace

QPixmap paymentIconPixmap(const QString &name, int size, const QColor &color,
                          qreal devicePixelRatio)
{
    const auto found = drawings().find(name);
    // An unknown name still goes through drawIcon(), with a function that paints nothing. The
    // lambda borrows `found`, so it is valid only during this call.
    return Core::Ui::IconPainting::drawIcon(size, devicePixelRatio, color, 1.8, [&](QPainter &p) {
        if (found != drawings().end())
            found->second(p);
    });
}

} // namespace Sale::Ui
