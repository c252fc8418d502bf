/*
 * Works out column counts and item widths; the gaps come off the width first, so 900 over 3
 * columns leaves (900 - 24) / 3 = 292 each.
 */
#include "business/panels/panelgrid.h"

#include <algorithm>

namespace Business::Panels {

int PanelGrid::balanceColumns(double width)
{
    return width >= 900 ? 3 : 1;
}

int PanelGrid::monthColumns(double width)
{
    if (width >= 900)
        return 7;
    return width >= 560 ? 4 : 3;
}

double PanelGrid::itemWidth(double width, int columns)
{
    columns = std::max(columns, 1);
    return (width - (columns - 1) * spacing) / columns;
}

} // namespace Business::Panels
