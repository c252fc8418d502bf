/*
 * Draws a vector mark from fixed coordinates in a 120-unit square and shows it in a fixed-size
 * widget. On each paint the widget takes the colour for the current scheme and compares it, with
 * the screen's pixel ratio, against its cached pixmap. If either differs, render() prepares a
 * transparent image, paintMark() draws into it, and the result replaces the cache. Since render()
 * is static and needs no widget, an exported image and the one on screen come from the same
 * drawing steps.
 */
#include "core/ui/kit/widgets/brandlogo.h"

#include "core/ui/kit/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <numbers>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// Seven polylines of five points each, in the 120 x 120 design space.
constexpr double strands[7][5][2] = {
    {{49.6, 54.0}, {42.2, 47.2}, {34.3, 46.9}, {30.3, 41.6}, {25.4, 40.0}},
    {{59.0, 48.0}, {60.4, 39.5}, {56.2, 33.8}, {58.3, 28.3}, {56.9, 24.1}},
    {{69.2, 52.3}, {78.1, 47.7}, {81.1, 40.3}, {87.5, 38.4}, {90.6, 34.3}},
    {{70.4, 66.0}, {76.6, 72.1}, {83.6, 71.9}, {86.9, 76.8}, {91.2, 78.0}},
    {{61.0, 72.0}, {59.7, 81.9}, {64.0, 88.6}, {62.0, 94.9}, {63.5, 99.8}},
    {{50.8, 67.7}, {43.0, 71.4}, {40.8, 78.1}, {35.0, 79.5}, {32.4, 83.1}},
    {{48.4, 56.9}, {39.5, 52.2}, {31.8, 54.0}, {26.5, 49.9}, {21.4, 49.6}},
};

// In degrees the ring starts near -31.3 and sweeps about -308.6, so it ends near 20.1. The
// remaining opening of about 51.4 degrees faces right, where the small disc at (101, 57) sits.
constexpr double ringStart = -0.5462880558742251; // radians, positive turns clockwise on screen
constexpr double ringSweep = -5.386086071654502;

void paintMark(QPainter &p, double side, const QColor &mark)
{
    p.setRenderHint(QPainter::Antialiasing);
    // From here on all numbers are design units, pen widths included: with a side of 60 the ring's
    // 10-unit stroke comes out 5 wide.
    p.scale(side / 120.0, side / 120.0);

    // Qt's angles turn anticlockwise, so the screen-convention angles change sign.
    const double toDegrees = 180.0 / std::numbers::pi;
    QPainterPath ring;
    const QRectF circle(60 - 46, 60 - 46, 92, 92);
    // Without this move, arcTo() would first draw a straight line from the path's origin to the
    // start of the arc.
    ring.arcMoveTo(circle, -ringStart * toDegrees);
    ring.arcTo(circle, -ringStart * toDegrees, -ringSweep * toDegrees);
    p.setPen(QPen(mark, 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ring);

    QPainterPath lines;
    for (const auto &strand : strands) {
        // Each strand begins its own subpath, so no line joins one strand's end to the next one's
        // start.
        lines.moveTo(strand[0][0], strand[0][1]);
        for (int i = 1; i < 5; ++i)
            lines.lineTo(strand[i][0], strand[i][1]);
    }
    QColor faded = mark;
    faded.setAlphaF(0.75f);
    p.setPen(QPen(faded, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(lines);

    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawEllipse(QPointF(60, 60), 11, 11);
    p.setBrush(BrandLogo::accentColor());
    p.drawEllipse(QPointF(101, 57), 7, 7);
}

} // namespace

BrandLogo::BrandLogo(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setObjectName(u"brandLogo"_s);
    setFixedSize(size, size);
    setAccessibleName(u"Vendalia"_s);
}

QColor BrandLogo::markColor(bool dark)
{
    return dark ? QColor(0x3C, 0xC2, 0xAC) : QColor(0x0B, 0x7A, 0x6B);
}

QColor BrandLogo::accentColor()
{
    return QColor(0xF2, 0xB3, 0x3D);
}

QImage BrandLogo::render(int size, bool dark, qreal devicePixelRatio)
{
    // The buffer is in device pixels, so size 40 at ratio 1.5 gives 60 x 60. Setting the ratio
    // before the painter opens lets paintMark() keep working in logical units. The fill is
    // required because a new QImage holds uninitialised pixels.
    QImage image(QSize(size, size) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintMark(p, size, markColor(dark));
    return image;
}

QSize BrandLogo::sizeHint() const
{
    return QSize(m_size, m_size);
}

void BrandLogo::paintEvent(QPaintEvent *)
{
    // Redrawn only when the colour (the scheme) or the screen's pixel ratio changes.
    const QColor color = markColor(currentScheme().dark);
    const qreal ratio = devicePixelRatioF();
    // The null test covers the first paint. The size is not compared because m_size keeps its
    // constructor value.
    if (m_cache.isNull() || color != m_cachedColor || m_cache.devicePixelRatio() != ratio) {
        m_cache = QPixmap::fromImage(render(m_size, currentScheme().dark, ratio));
        m_cachedColor = color;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
}

} // namespace Core::Ui
