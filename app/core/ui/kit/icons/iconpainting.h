#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <initializer_list>

// What the code-drawn line icons share: the canvas on a 24 x 24 grid, the stroke and a few shapes.
namespace Core::Ui::IconPainting {

// The round-capped, round-joined line of the icons.
QPen strokePen(const QColor &color, qreal width);

// A transparent pixmap of `size` logical pixels at `devicePixelRatio`, on which `draw` paints in
// units of a 24 x 24 grid, antialiased, with a `penWidth` stroke of `color` and no brush.
QPixmap drawIcon(int size, qreal devicePixelRatio, const QColor &color, qreal penWidth,
                 const std::function<void(QPainter &)> &draw);

// An icon holding the pixmaps that `pixmapAt` draws for device pixel ratios 1 and 2.
QIcon iconAtBothRatios(const std::function<QPixmap(qreal devicePixelRatio)> &pixmapAt);

// Filled dots of `radius` in `color`; the painter's pen and brush stay as they were.
void dots(QPainter &p, const QColor &color, std::initializer_list<QPointF> centres, double radius);

// A rounded rectangle with its top-right corner left out: from `topEndX` on the top edge round the
// other three corners to `rightEndY` on the right edge (the frame of a picture or of a page).
QPainterPath cornerlessFrame(const QRectF &rect, qreal radius, qreal topEndX, qreal rightEndY);

// A padlock's shackle: up from `bottomY` to `shoulderY` at `left`, arched (with control points at
// `crownY`) over to `right` and down again.
void shackle(QPainter &p, qreal left, qreal right, qreal bottomY, qreal shoulderY, qreal crownY);

// The two hills of the picture icons, inside a 16 x 16 frame at (4, 4).
void hills(QPainter &p);

} // namespace Core::Ui::IconPainting
