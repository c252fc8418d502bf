#pragma once

#include "core/ui/kit/theme/colorscheme.h"

#include <QColor>
#include <QObject>
#include <QPalette>

#include <functional>
#include <optional>

class QWidget;

class QBoxLayout;
class QPushButton;

namespace Core::Ui {

// The seed of the colour scheme: teal (0, 150, 136).
inline constexpr QColor primarySeed()
{
    return QColor(0, 150, 136);
}

// Registers the embedded fonts, sets the style, the es_MX locale with the toolkit's Spanish texts,
// the palette and style sheet of the system's light or dark setting, and starts following that
// setting. Safe to call more than once.
void installTheme();

// Whether the system asks for a dark scheme right now (or the override, when one is set).
bool systemPrefersDark();

// Tests and the screenshot program force a scheme; nothing follows the system again.
void setColorSchemeOverride(std::optional<bool> dark);

// The palette of one scheme, computed from the seed.
QPalette schemePalette(bool dark);

// The scheme of one brightness (computed once) and the one in use.
const ColorScheme &scheme(bool dark);
const ColorScheme &currentScheme();

// Emits schemeChanged() after the program switched between light and dark.
class ThemeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void schemeChanged(bool dark);
};
ThemeNotifier *themeNotifier();

// Re-reads the system's setting and switches the scheme when it changed (the watcher calls it on
// theme and palette events of the platform).
void refreshColorScheme();

// Text roles of the type scale, applied through the style sheet.
enum class TextRole { Headline, Title, TitleSmall, Body, BodySmall, Label };
void setTextRole(QWidget *widget, TextRole role);

// Text colours of the scheme, applied through the application style sheet, so they follow a switch
// between light and dark (a colour baked into one widget's style sheet would not).
enum class TextTone { Variant, Primary, Error };
void setTextTone(QWidget *widget, TextTone tone);

// Runs `restyle` now and again after every switch of the scheme while `receiver` lives: for what
// the application style sheet cannot reach. Icons need none: those of the catalogue read their
// colour when they are painted.
void followScheme(QObject *receiver, std::function<void()> restyle);

// Button looks: outlined is the default of every QPushButton; filled is the main action.
enum class ButtonKind { Outlined, Filled, Text, Tonal };
void setButtonKind(QWidget *button, ButtonKind kind);

// Adds a button of a centred form's column of actions to `layout` (a child of `parent`): a filled
// one is the main action and stands taller; none is an auto-default button, so Enter stays with the
// fields' own handlers.
QPushButton *addFormButton(QBoxLayout *layout, QWidget *parent, const QString &text,
                           const QString &name, ButtonKind kind);

// "#rrggbb" or "rgba(r, g, b, a)" for style sheets.
QString cssColor(const QColor &color);

} // namespace Core::Ui
