#pragma once

#include "core/ui/kit/icons/icons.h"

#include <QColor>
#include <QPainter>

// The drawings of the icon catalogue, each on the 24 x 24 grid of IconPainting::drawIcon().
namespace Core::Ui::IconPainting {

// The line width the icon is drawn with.
qreal strokeWidth(Icon kind);

// Draws the icon with the painter's pen; `color` fills its dots.
void paintIcon(QPainter &p, Icon kind, const QColor &color);

} // namespace Core::Ui::IconPainting
