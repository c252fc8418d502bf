/*
 * Turns one seed colour into a full light or dark set of roles by working in CIE Lab.
 * schemeFromSeed gets the seed's hue and chroma from hueAndChroma, fixes a hue and chroma for six
 * palettes and asks them for the tones of the roles. Those requests go through toneOf, which
 * converts back to sRGB with fromLab and gives up chroma, not hue or tone, when the colour does
 * not fit. Nothing is kept between calls, so the same seed and brightness give the same scheme.
 */
#include "core/ui/kit/theme/colorscheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Core::Ui {

namespace {

// sRGB <-> CIE XYZ (D65) <-> CIE Lab.
double linearize(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double delinearize(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// The white point equals the row sums of the matrix in toLab, up to rounding, so pure white gives
// a ratio of 1 on each axis and lands on Lab (100, 0, 0). Change the two together.
constexpr double whiteX = 0.95047, whiteY = 1.0, whiteZ = 1.08883;

double labF(double t)
{
    // Both branches meet at e: k * e is 8, and (8 + 16) / 116 equals the cube root of e, about
    // 0.207. labFInverse can therefore pick its branch by comparing the cube with the same e.
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double labFInverse(double ft)
{
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    const double cube = ft * ft * ft;
    return cube > e ? cube : (116.0 * ft - 16.0) / k;
}

struct Lab
{
    double l, a, b;
};

Lab toLab(const QColor &c)
{
    const double r = linearize(c.redF()), g = linearize(c.greenF()), b = linearize(c.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / whiteX), fy = labF(y / whiteY), fz = labF(z / whiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// The sRGB components of a Lab colour; false when it lies outside sRGB.
bool fromLab(const Lab &lab, double rgb[3])
{
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    const double x = labFInverse(fx) * whiteX, y = labFInverse(fy) * whiteY,
                 z = labFInverse(fz) * whiteZ;
    const double lin[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                           -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                           0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        // The small margin absorbs the rounding of the matrix constants; without it colours on the
        // edge of sRGB, such as near whites, could count as outside. The clamp then keeps the
        // components within 0 to 1 even when the result is false.
        if (lin[i] < -1e-4 || lin[i] > 1.0001)
            inside = false;
        rgb[i] = delinearize(std::clamp(lin[i], 0.0, 1.0));
    }
    return inside;
}

QColor fromRgb(const double rgb[3])
{
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

struct Palette
{
    double hue;
    double chroma;
    QColor tone(double t) const { return toneOf(hue, chroma, t); }
};

} // namespace

QColor toneOf(double hue, double chroma, double tone)
{
    if (tone <= 0.0)
        return QColor(0, 0, 0);
    if (tone >= 100.0)
        return QColor(255, 255, 255);
    const double rad = hue * std::numbers::pi / 180.0;
    double rgb[3];
    if (fromLab({tone, chroma * std::cos(rad), chroma * std::sin(rad)}, rgb))
        return fromRgb(rgb);
    // Out of gamut: the largest chroma that still fits, by bisection.
    double low = 0.0, high = chroma;
    // Chroma 0 is a grey and fits, so low stays a chroma that fits while high is one that does
    // not. 24 halvings narrow a starting chroma of 84 to a few millionths.
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2.0;
        if (fromLab({tone, mid * std::cos(rad), mid * std::sin(rad)}, rgb))
            low = mid;
        else
            high = mid;
    }
    // rgb still holds the last chroma tried, which may be one that did not fit, so the colour is
    // computed again from low.
    fromLab({tone, low * std::cos(rad), low * std::sin(rad)}, rgb);
    return fromRgb(rgb);
}

void hueAndChroma(const QColor &color, double *hue, double *chroma)
{
    const Lab lab = toLab(color);
    // atan2 answers in -180 to 180 degrees; negative angles move up a full turn, so -90 becomes
    // 270 and the hue stays within 0 to 360.
    double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    if (h < 0)
        h += 360.0;
    *hue = h;
    *chroma = std::hypot(lab.a, lab.b);
}

ColorScheme schemeFromSeed(const QColor &seed, bool dark)
{
    double hue = 0, chroma = 0;
    hueAndChroma(seed, &hue, &chroma);
    // The seed's chroma is held between 36 and 40: a dull seed of 20 is raised to 36 and a strong
    // one of 60 is cut to 40.
    const Palette p{hue,
                    std::min(std::max(chroma, 36.0), 40.0)}; // vivid, never garish at light tones
    const Palette s{hue, 16.0};
    // The tertiary hue lies 60 degrees further on and wraps round: 330 becomes 30.
    const Palette t{std::fmod(hue + 60.0, 360.0), 24.0};
    const Palette n{hue, 4.0};
    const Palette nv{hue, 8.0};
    const Palette e{25.0, 84.0};

    ColorScheme c;
    c.dark = dark;
    // The first number is the light scheme's tone, the second the dark one's. A role and its "on"
    // partner need tones far apart to stay readable: primary and onPrimary are 40 and 100 in
    // light, 80 and 20 in dark, 60 apart both times.
    auto pick = [dark](double light, double darkTone) { return dark ? darkTone : light; };
    c.primary = p.tone(pick(40, 80));
    c.onPrimary = p.tone(pick(100, 20));
    c.primaryContainer = p.tone(pick(90, 30));
    c.onPrimaryContainer = p.tone(pick(10, 90));
    c.secondary = s.tone(pick(40, 80));
    c.onSecondary = s.tone(pick(100, 20));
    c.secondaryContainer = s.tone(pick(90, 30));
    c.onSecondaryContainer = s.tone(pick(10, 90));
    c.tertiary = t.tone(pick(40, 80));
    c.onTertiary = t.tone(pick(100, 20));
    c.tertiaryContainer = t.tone(pick(90, 30));
    c.onTertiaryContainer = t.tone(pick(10, 90));
    c.error = e.tone(pick(40, 80));
    c.onError = e.tone(pick(100, 20));
    c.errorContainer = e.tone(pick(90, 30));
    c.onErrorContainer = e.tone(pick(10, 90));
    c.surface = n.tone(pick(98, 6));
    c.onSurface = n.tone(pick(10, 90));
    c.surfaceVariant = nv.tone(pick(90, 30));
    c.onSurfaceVariant = nv.tone(pick(30, 80));
    c.surfaceDim = n.tone(pick(87, 6));
    c.surfaceBright = n.tone(pick(98, 24));
    // From lowest to highest the containers darken in the light scheme (100 down to 90) and
    // lighten in the dark one (4 up to 22), so keep both columns in order when changing a tone.
    c.surfaceContainerLowest = n.tone(pick(100, 4));
    c.surfaceContainerLow = n.tone(pick(96, 10));
    c.surfaceContainer = n.tone(pick(94, 12));
    c.surfaceContainerHigh = n.tone(pick(92, 17));
    c.surfaceContainerHighest = n.tone(pick(90, 22));
    c.outline = nv.tone(pick(50, 60));
    c.outlineVariant = nv.tone(pick(80, 30));
    c.inverseSurface = n.tone(pick(20, 90));
    c.inverseOnSurface = n.tone(pick(95, 20));
    c.inversePrimary = p.tone(pick(80, 40));
    c.shadow = QColor(0, 0, 0);
    c.scrim = QColor(0, 0, 0);
    return c;
}

} // namespace Core::Ui
