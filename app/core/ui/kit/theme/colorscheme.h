#pragma once

#include <QColor>

namespace Core::Ui {

// The colour roles the program paints with, one set per brightness. Both sets come from the seed by
// the same rule: tonal palettes of the seed's hue (primary, secondary, tertiary, neutral, neutral
// variant) plus a red error palette, each role taking one tone of one palette.
struct ColorScheme
{
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, inverseOnSurface, inversePrimary;
    QColor shadow, scrim;
};

// A colour of the given hue (degrees), chroma and tone (0 black .. 100 white) in CIE LCh; the
// chroma is lowered until the colour fits in sRGB, so every tone exists for every hue.
QColor toneOf(double hue, double chroma, double tone);

// Hue (degrees) and chroma of a colour in CIE LCh.
void hueAndChroma(const QColor &color, double *hue, double *chroma);

// The colour with the given opacity (0 transparent .. 1 opaque), for overlays such as hover and
// scrim.
inline QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The scheme of one brightness generated from a seed colour.
ColorScheme schemeFromSeed(const QColor &seed, bool dark);

} // namespace Core::Ui
