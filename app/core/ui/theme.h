#pragma once

#include <QColor>
#include <QPalette>

namespace Core::Ui {

// The seed of the colour scheme: teal (0, 150, 136).
inline constexpr QColor primarySeed() { return QColor(0, 150, 136); }

// Registers the embedded fonts, sets the style, the palette of the system's light or dark setting and
// the style sheet of outlined fields. Safe to call more than once.
void installTheme();

// Whether the system asks for a dark scheme right now.
bool systemPrefersDark();

// The palette of one scheme, computed from the seed.
QPalette schemePalette(bool dark);

} // namespace Core::Ui
