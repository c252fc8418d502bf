/*
 * Checks shared widgets and the theme mostly by what they draw: pictures are rendered off screen
 * and single pixels compared with the expected colours. Scheme roles are compared by lightness and
 * hue instead of exact values. The theme test changes process-wide state through an environment
 * variable and puts it back at the end, and the thumbnail tests rebuild their photo folder before
 * each run.
 */
#include "core/store/photostore.h"
#include "core/ui/kit/theme/colorscheme.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/brandlogo.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"
#include "core/ui/kit/widgets/outlineddropdownframe.h"
#include "support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using Core::Ui::ItemPhotoThumbnail;

namespace {

QImage grabbed(QWidget &w)
{
    // One fixed pixel format lets the tests read colour and alpha the same way whatever the
    // screen's depth.
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(BrandLogo, MarkColourFollowsTheSchemeAndTheDotKeepsItsOwn)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QImage mark = Core::Ui::BrandLogo::render(120, dark);
        // The ring's leftmost point (centre 60,60, radius 46) and the dot at (101, 57).
        EXPECT_EQ(mark.pixelColor(14, 60).rgb(), Core::Ui::BrandLogo::markColor(dark).rgb());
        EXPECT_EQ(mark.pixelColor(101, 57).rgb(), QColor(0xF2, 0xB3, 0x3D).rgb());
        EXPECT_EQ(mark.pixelColor(104, 58).rgb(),
                  QColor(0xF2, 0xB3, 0x3D).rgb());      // the dot sits in the opening
        // The point lies 52 right of and 20 above the centre, about 55.7 away and so beyond the
        // radius of 46.
        EXPECT_EQ(mark.pixelColor(112, 40).alpha(), 0); // outside the ring on the right: open
    }
    EXPECT_EQ(Core::Ui::BrandLogo::markColor(true), QColor(60, 194, 172));
    EXPECT_EQ(Core::Ui::BrandLogo::markColor(false), QColor(11, 122, 107));
    // At 96 px the ring is 8 px wide: measure it along the left edge's horizontal line.
    const QImage at96 = Core::Ui::BrandLogo::render(96, false);
    // Row 48 runs through the centre, and stopping at x = 30 keeps the count to the left side of
    // the ring. Smoothed edge pixels count only when more than half opaque, so they do not widen
    // the result.
    int opaque = 0;
    for (int x = 0; x < 30; ++x)
        opaque += at96.pixelColor(x, 48).alpha() > 128 ? 1 : 0;
    EXPECT_EQ(opaque, 8);
}

TEST(ColorScheme, RolesFromTheTealSeedHaveTheirTones)
{
    const Core::Ui::ColorScheme light = Core::Ui::schemeFromSeed(Core::Ui::primarySeed(), false);
    const Core::Ui::ColorScheme dark = Core::Ui::schemeFromSeed(Core::Ui::primarySeed(), true);
    double hue = 0, chroma = 0, seedHue = 0;
    // Only the hues are compared; the second call overwrites the chroma of the first.
    Core::Ui::hueAndChroma(Core::Ui::primarySeed(), &seedHue, &chroma);
    Core::Ui::hueAndChroma(light.primary, &hue, &chroma);
    EXPECT_NEAR(hue, seedHue, 4.0); // still teal
    // The order flips between schemes: the main colour is darker than its container in light and
    // lighter in dark.
    EXPECT_LT(light.primary.lightness(), light.primaryContainer.lightness());
    EXPECT_GT(dark.primary.lightness(), dark.primaryContainer.lightness());
    // Lightness runs from 0 to 255, so these limits mean nearly white and nearly black.
    EXPECT_GT(light.surface.lightness(), 240);
    EXPECT_LT(dark.surface.lightness(), 30);
    EXPECT_LT(light.surfaceContainerHigh.lightness(), light.surfaceContainerLow.lightness());
    EXPECT_GT(dark.surfaceContainerHigh.lightness(), dark.surfaceContainerLow.lightness());
    EXPECT_GT(light.outlineVariant.lightness(), light.outline.lightness());
    EXPECT_GT(light.error.red(), light.error.green() * 2);
}

TEST(Theme, FollowsTheSystemSettingWhileRunning)
{
    Core::Ui::installTheme();
    // Installing the theme also has to set the default locale, the font and the translations of
    // Qt's texts.
    EXPECT_EQ(QLocale().name(), u"es_MX"_s);
    EXPECT_EQ(QApplication::font().family(), u"Manrope"_s);
    // Qt's own texts are Spanish.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancelar"_s);

    // Every switch is recorded, so the wait for a size of 2 also shows that each change was
    // announced once.
    QList<bool> switched;
    auto connection =
        QObject::connect(Core::Ui::themeNotifier(), &Core::Ui::ThemeNotifier::schemeChanged,
                         [&](bool dark) { switched << dark; });
    // The test moves to the opposite of the starting scheme, so it sees a real change on light and
    // dark desktops alike.
    const bool startedDark = Core::Ui::currentScheme().dark;
    qputenv("VENDALIA_COLOR_SCHEME", startedDark ? "light" : "dark");
    QEvent themeChange(QEvent::ThemeChange); // what the platform sends when the setting changes
    QCoreApplication::sendEvent(qApp, &themeChange);
    EXPECT_TRUE(waitUntil([&] { return !switched.isEmpty(); }));
    EXPECT_EQ(Core::Ui::currentScheme().dark, !startedDark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Core::Ui::currentScheme().surface);
    // The starting scheme is named outright before the variable is removed, so the second switch
    // does not depend on the desktop's setting.
    qputenv("VENDALIA_COLOR_SCHEME", startedDark ? "dark" : "light");
    QCoreApplication::sendEvent(qApp, &themeChange);
    EXPECT_TRUE(waitUntil([&] { return switched.size() == 2; }));
    EXPECT_EQ(Core::Ui::currentScheme().dark, startedDark);
    qunsetenv("VENDALIA_COLOR_SCHEME");
    // The lambda refers to a local list, so it must not stay connected to the notifier after the
    // test.
    QObject::disconnect(connection);
}

class Thumbnail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core::Ui::installTheme();
        QDir(Core::catalogPhotoFolder()).removeRecursively();
        QDir().mkpath(Core::catalogPhotoFolder() + u"/t1"_s);
        // Twice as wide as high: covering a 56 px square scales it to 112 by 56 and cuts the
        // sides, while fitting it whole would give 56 by 28 with 14 px bands above and below.
        QImage red(80, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(Core::catalogPhotoFolder() + u"/t1/cafe.jpg"_s, "JPEG"));
    }
    // Builds, waits until it settles and tells whether a picture (not the placeholder) is shown.
    bool showsPicture(const std::optional<QString> &reference)
    {
        ItemPhotoThumbnail thumb(reference, 56);
        thumb.show();
        // Once settled, a missing picture means the placeholder is final and not that loading is
        // still going on.
        EXPECT_TRUE(waitUntil([&] { return thumb.isSettled(); }));
        return thumb.showsPicture();
    }
};

TEST_F(Thumbnail, ShowsWhatItCanReadAndThePlaceholderOtherwise)
{
    const QString file = Core::catalogPhotoFolder() + u"/t1/cafe.jpg"_s;
    EXPECT_TRUE(showsPicture(file));
    // The text between "nube:" and "@" is a path under the photo folder, so this finds the file
    // written by SetUp.
    EXPECT_TRUE(showsPicture(u"nube:t1/cafe.jpg@123"_s)); // synced copy on the device
    EXPECT_FALSE(showsPicture(u"nube:t1/cafe.jpg"_s));    // no "@": nothing to show
    EXPECT_FALSE(showsPicture(u"nube:t1/otro.jpg@1"_s));  // not synced yet
    EXPECT_FALSE(showsPicture(u"web:sin-guardar"_s));
    EXPECT_FALSE(showsPicture(file + u".borrado"_s));
    EXPECT_FALSE(showsPicture(std::nullopt));
}

TEST_F(Thumbnail, CoverFillsTheSquareWithRoundedCorners)
{
    ItemPhotoThumbnail thumb(Core::catalogPhotoFolder() + u"/t1/cafe.jpg"_s, 56,
                             Core::Ui::PhotoFit::Cover);
    thumb.show();
    ASSERT_TRUE(waitUntil([&] { return thumb.showsPicture(); }));
    const QImage image = grabbed(thumb);
    // Row 1 would be background if the picture were fitted whole. The limits leave room for JPEG's
    // small colour changes.
    const QColor centre = image.pixelColor(28, 28), edge = image.pixelColor(28, 1);
    EXPECT_GT(centre.red(), 200);
    EXPECT_GT(edge.red(), 200);                     // a wide picture covers top to bottom
    EXPECT_GT(image.pixelColor(0, 0).green(), 150); // the corner is cut off: background, not red
}

TEST(OutlinedDropdownFrame, FramesTheDropdownWithSideSpace)
{
    Core::Ui::installTheme();
    auto *combo = new QComboBox;
    combo->addItems({u"MXN"_s, u"USD"_s});
    Core::Ui::OutlinedDropdownFrame frame(combo);
    frame.resize(200, 44);
    frame.show();
    EXPECT_EQ(frame.layout()->contentsMargins(), QMargins(14, 0, 14, 0));
    // The drop-down gives up its own frame, so only the outer outline is drawn.
    EXPECT_FALSE(combo->hasFrame());
    const QImage image = grabbed(frame);
    // Column 0 near half the height of 44 is on the left outline, clear of the corners.
    EXPECT_EQ(image.pixelColor(0, 20).rgb(), Core::Ui::currentScheme().outlineVariant.rgb());
}

} // namespace
