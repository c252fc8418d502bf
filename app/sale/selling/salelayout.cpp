/*
 * Works out the sale screen's layout from sizes alone and keeps no state.
 * SheetFractions::forHeight sets the two limits of the ticket sheet, and the tap, drag and release
 * functions then answer with a fraction held to them.
 */
#include "sale/selling/salelayout.h"

#include <algorithm>
#include <cmath>

namespace Sale {

bool isWideSaleLayout(QSize available)
{
    return available.width() >= 800 ||
           (available.width() > available.height() && available.width() >= 560);
}

int ticketPanelWidth(int availableWidth)
{
    return std::clamp(int(std::lround(availableWidth * 0.45)), 280, 400);
}

bool isCompactTicket(QSize window)
{
    return window.height() < 500 || window.width() < 500;
}

int catalogColumns(int paneWidth)
{
    return paneWidth >= 520 ? 2 : 1;
}

SheetFractions SheetFractions::forHeight(double height)
{
    SheetFractions f;
    if (!(height > 0))
        return f;
    // A height of 800 gives 0.2125 and 0.9 (0.91 cut down). Since collapsed never passes 0.6, the
    // lower bound of the next clamp stays below its upper one.
    f.collapsed = std::clamp(170.0 / height, 0.2, 0.6);
    f.expanded = std::clamp((height - 72.0) / height, f.collapsed, 0.9);
    return f;
}

double SheetFractions::clamp(double fraction) const
{
    return std::clamp(fraction, collapsed, expanded);
}

double SheetFractions::afterTap(double fraction) const
{
    return fraction < (collapsed + expanded) / 2 ? expanded : collapsed;
}

double SheetFractions::afterDrag(double fraction, double dy, double height) const
{
    if (!(height > 0))
        return clamp(fraction);
    // Dragging 80 down on a height of 800 lowers the fraction by 0.14.
    return clamp(fraction - dy / height * 1.4);
}

double SheetFractions::afterRelease(double fraction, double velocityY) const
{
    if (velocityY > 500)
        return collapsed;
    if (velocityY < -500)
        return expanded;
    return clamp(fraction);
}

} // namespace Sale
