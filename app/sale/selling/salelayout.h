#pragma once

#include <QSize>

namespace Sale {

// Where the sale screen puts its two halves for the space it is given.

// The ticket stands beside the catalog: at least 800 wide, or landscape and at least 560 wide.
bool isWideSaleLayout(QSize available);
// The ticket's width beside the catalog: 0.45 of the width, within 280…400.
int ticketPanelWidth(int availableWidth);
// Spacing tightens and the cart actions move into a menu on windows below 500 in either direction.
bool isCompactTicket(QSize window);
// Two tile columns from 520 on.
int catalogColumns(int paneWidth);

// The ticket sheet of narrow screens, as fractions of the screen height.
struct SheetFractions
{
    double collapsed = 0.2;
    double expanded = 0.9;

    static SheetFractions forHeight(double height);
    double clamp(double fraction) const;
    // A tap on the handle: open when below the middle, else close.
    double afterTap(double fraction) const;
    // A drag by `dy` pixels (downward positive) follows the finger, a little faster than it.
    double afterDrag(double fraction, double dy, double height) const;
    // A fast release goes all the way; a slow one leaves the sheet where it is.
    double afterRelease(double fraction, double velocityY) const;
};

} // namespace Sale
