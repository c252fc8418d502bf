#pragma once

namespace Business::Panels {

// How the money panels share their width: a number of columns for the width available, each item
// as wide as the columns leave it, 12 logical pixels apart.
class PanelGrid
{
public:
    static constexpr int spacing = 12;

    // The balance cards: three side by side from 900 on, else one under the other.
    static int balanceColumns(double width);
    // The months: 7 from 900 on, 4 from 560 on, else 3.
    static int monthColumns(double width);
    static double itemWidth(double width, int columns);
};

} // namespace Business::Panels
