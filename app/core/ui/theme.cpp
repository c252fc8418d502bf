/*
 * Sets up the look of the whole application: embedded fonts, the Fusion style, the default font
 * and a light or dark palette. installTheme runs the steps in order and needs an existing
 * QApplication. The choice between light and dark is read from the palette in force before this
 * code installs its own, and then kept for the rest of the run.
 */
#include "core/ui/theme.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyleFactory>
#include <QStyleHints>

using namespace Qt::StringLiterals;

namespace Core::Ui {

static void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    // Set before loading, so a font that failed is not tried again on a later call.
    done = true;
    for (const QString &file : {u":/fonts/Manrope-Regular.ttf"_s, u":/fonts/Manrope-Bold.ttf"_s,
                                u":/fonts/JetBrainsMono-Regular.ttf"_s, u":/fonts/JetBrainsMono-Bold.ttf"_s}) {
        // A font that cannot be loaded yields -1; it is logged and the others still load, and Qt
        // substitutes another family.
        if (QFontDatabase::addApplicationFont(file) < 0)
            qWarning("No se pudo cargar la fuente %s", qPrintable(file));
    }
}

// The first call fixes the answer, so it must come before setPalette, or it would measure our own
// colours. Later changes of the system setting go unnoticed. A window colour of lightness 251
// counts as light, one of 26 as dark.
bool systemPrefersDark()
{
    // Qt 6.4 has no colour-scheme API; the platform theme's palette, read before ours replaces it,
    // tells light from dark.
    static const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return dark;
}

QPalette schemePalette(bool dark)
{
    // The dark accent is a constant of its own: changing primarySeed alters the light palette
    // alone.
    const QColor primary = dark ? QColor(77, 182, 172) : primarySeed();
    QPalette p;
    if (dark) {
        p.setColor(QPalette::Window, QColor(0x19, 0x1c, 0x1b));
        p.setColor(QPalette::WindowText, QColor(0xe0, 0xe3, 0xe1));
        p.setColor(QPalette::Base, QColor(0x19, 0x1c, 0x1b));
        p.setColor(QPalette::AlternateBase, QColor(0x24, 0x28, 0x27));
        p.setColor(QPalette::Text, QColor(0xe0, 0xe3, 0xe1));
        p.setColor(QPalette::Button, QColor(0x24, 0x28, 0x27));
        p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe3, 0xe1));
        p.setColor(QPalette::PlaceholderText, QColor(0x89, 0x93, 0x90));
        p.setColor(QPalette::HighlightedText, QColor(0x00, 0x37, 0x31));
    } else {
        p.setColor(QPalette::Window, QColor(0xfa, 0xfd, 0xfb));
        p.setColor(QPalette::WindowText, QColor(0x19, 0x1c, 0x1b));
        p.setColor(QPalette::Base, QColor(0xfa, 0xfd, 0xfb));
        p.setColor(QPalette::AlternateBase, QColor(0xef, 0xf5, 0xf2));
        p.setColor(QPalette::Text, QColor(0x19, 0x1c, 0x1b));
        p.setColor(QPalette::Button, QColor(0xef, 0xf5, 0xf2));
        p.setColor(QPalette::ButtonText, QColor(0x19, 0x1c, 0x1b));
        p.setColor(QPalette::PlaceholderText, QColor(0x6f, 0x79, 0x76));
        p.setColor(QPalette::HighlightedText, Qt::white);
    }
    // setColor without a group sets the active, inactive and disabled colours alike.
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::Link, primary);
    return p;
}

void installTheme()
{
    // The fonts must be registered before the family is requested by name below.
    registerFonts();
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    QFont font(u"Manrope"_s);
    font.setPointSizeF(10.5);
    QApplication::setFont(font);
    QApplication::setPalette(schemePalette(systemPrefersDark()));
}

} // namespace Core::Ui
