/*
 * Turns one seed colour into the look of the whole application: a palette and a style sheet, both
 * derived from the light or the dark ColorScheme. installTheme() sets this up once and starts the
 * watcher; after that a system event, the timer on Windows, the desktop portal or an override
 * leads to refreshColorScheme(), which re-reads the choice, applies it if it differs and then
 * emits schemeChanged. The functions share one ThemeState without locking, so they belong to the
 * GUI thread. The text and button helpers set dynamic properties that the style sheet's selectors
 * match.
 */
#include "core/ui/kit/theme/theme.h"

#include "core/ui/kit/theme/desktopcolorscheme.h"
#include "core/ui/kit/theme/mexicanqttranslator.h"
#include "core/ui/kit/theme/wheelguard.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// What the theme remembers for the whole process. The brightness in dark is the one last applied
// and means something only once installed is true; an empty override leaves the choice to the
// system.
struct ThemeState
{
    bool installed = false;
    bool dark = false;
    std::optional<bool> override;
    // Empty until the palette has been consulted; afterwards it holds that first answer for good.
    std::optional<bool> platformDarkAtStart;
    // The application object owns it, while this state lives until the process ends, so the
    // pointer must turn null by itself. It stays null on Windows, where the registry is read
    // instead.
    QPointer<DesktopColorScheme> desktop;
};

ThemeState &state()
{
    static ThemeState s;
    return s;
}

void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    // Set before loading, so a font that fails is reported once and not tried again; Qt then falls
    // back to another family.
    done = true;
    for (const QString &file :
         {u":/fonts/Manrope-Regular.ttf"_s, u":/fonts/Manrope-Bold.ttf"_s,
          u":/fonts/JetBrainsMono-Regular.ttf"_s, u":/fonts/JetBrainsMono-Bold.ttf"_s}) {
        if (QFontDatabase::addApplicationFont(file) < 0)
            qWarning("No se pudo cargar la fuente %s", qPrintable(file));
    }
}

// Makes Mexican Spanish the default locale, which also governs numbers and dates formatted through
// QLocale, then looks for Qt's translations. The locale stays set even if no translation is found.
void installSpanish()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    auto *translator = new MexicanQtTranslator(qApp);
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + u"/translations"_s};
    // Qt's own folder comes first, then the one beside the executable; the first that loads ends
    // the search. load() goes from the specific name to the general one, so a qtbase_es file is
    // enough where there is no qtbase_es_MX.
    for (const QString &folder : folders) {
        if (translator->load(QLocale(QLocale::Spanish, QLocale::Mexico), u"qtbase"_s, u"_"_s,
                             folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    // Never installed, so the extra texts of MexicanQtTranslator are absent too and Qt's dialogs
    // keep their source language.
    delete translator;
    qWarning("No se encontraron los textos en español de Qt");
}

// Fusion with the program's small differences: "•" for hidden characters, no focus rectangles (the
// style sheet draws focus as the field's border).
class VendaliaStyle final : public QProxyStyle
{
public:
    // The proxy owns the Fusion style given here; whatever is not answered below is passed on to
    // it.
    VendaliaStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameFocusRect)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// Finds the system's choice, leaving the override aside. Outside Windows the sources are asked
// from the most explicit to the least: environment variable, desktop portal, platform palette.
bool platformPrefersDark()
{
#ifdef Q_OS_WIN
    const QSettings personalize(
        u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"_s,
        QSettings::NativeFormat);
    // A missing value counts as 1, so a system that does not store the setting is taken as light;
    // a stored 0 means dark.
    return personalize.value(u"AppsUseLightTheme"_s, 1).toInt() == 0;
#else
    // Without a colour-scheme API the platform theme's palette, read before ours replaces it, tells
    // light from dark; an explicit choice in the environment wins.
    const QByteArray forced = qgetenv("VENDALIA_COLOR_SCHEME").toLower();
    if (forced == "dark")
        return true;
    if (forced == "light")
        return false;
    ThemeState &s = state();
    // Tests whether there is an answer, not whether it is true: a stated preference for light must
    // be returned as false, and only an empty answer goes on to the palette.
    if (s.desktop && s.desktop->prefersDark())
        return *s.desktop->prefersDark();
    // Asked once and remembered, because after applyScheme() the application's palette is ours and
    // would merely echo our last choice. Lightness runs from 0 to 255: a window of #202020 gives
    // 32 and counts as dark, one of #f0f0f0 gives 240 and counts as light.
    if (!s.platformDarkAtStart)
        s.platformDarkAtStart =
            QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return *s.platformDarkAtStart;
#endif
}

// Style sheets take pictures from files only: each mark (the drop-down chevron, the tick of a check
// box) of each colour is drawn once into the program's cache folder.
QString markFile(const QString &mark, const QPolygonF &line, const QColor &color)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    folder += u"/ui"_s;
    QDir().mkpath(folder);
    // The name carries the mark and the colour with its alpha, without the "#": an opaque black
    // tick is "tick-ff000000.png". Two opacities of one colour therefore get separate files.
    const QString path =
        folder + u'/' + mark + u'-' + color.name(QColor::HexArgb).mid(1) + u".png"_s;
    // A picture from an earlier run is reused as it is. The shape and the size are not part of the
    // name, so changing a polyline, the pen or the side needs a new mark name, or old pictures
    // stay in use.
    if (QFileInfo::exists(path))
        return path;
    constexpr int side = 24; // drawn at twice the shown size, sharp on high-density screens
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this the mark would sit on random content.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
    // Painting must be finished before the image is written out.
    p.end();
    image.save(path, "PNG");
    return path;
}

QString chevronFile(const QColor &color)
{
    // Points lie in the 24 by 24 square of markFile(). The round pen of width 3 adds 1.5 on each
    // side, so the chevron spans 3.5 to 20.5 across and is not clipped.
    return markFile(u"chevron"_s, QPolygonF({QPointF(5, 9), QPointF(12, 16), QPointF(19, 9)}),
                    color);
}

QString tickFile(const QColor &color)
{
    return markFile(u"tick"_s, QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}),
                    color);
}

// Builds the style sheet by replacing $name$ marks in a template. A name used in the template
// needs a row in the tokens below or one of the three picture replacements at the end; otherwise
// the mark stays in the sheet as plain text and its rule does not work.
QString styleSheetFor(const ColorScheme &c)
{
    // Several sizes depend on each other. A push button is 18 high plus twice 10 of padding and
    // twice 1 of border, 40 in all, so a radius of 20 gives round ends. A radio mark is 14 plus
    // twice 2, so its radius is 9. A focused field has a border of 2 and padding of 8, against 1
    // and 9 without focus: both add up to 10, so the text does not move when focus arrives. The
    // print dialog's fields keep the same balance with 1 and 5 against 2 and 4.
    QString sheet = uR"CSS(
QWidget { font-family: "Manrope"; font-size: 14px; color: $onSurface$; }
QWidget#mainFrameBody, QWidget#navigator, QWidget#activityWatcher { background: $surface$; }
QLabel { background: transparent; }
QLabel[textRole="headline"] { font-size: 24px; font-weight: 400; }
QLabel[textRole="title"] { font-size: 20px; font-weight: 600; }
QLabel[textRole="titleSmall"] { font-size: 16px; font-weight: 600; }
QLabel[textRole="body"] { font-size: 14px; }
QLabel[textRole="bodySmall"] { font-size: 12px; color: $onSurfaceVariant$; }
QLabel[textRole="label"] { font-size: 12px; font-weight: 600; color: $onSurfaceVariant$; }
QLabel[textTone="variant"] { color: $onSurfaceVariant$; }
QLabel[textTone="primary"] { color: $primary$; }
QLabel[textTone="error"] { color: $error$; }
QFrame[businessEntry="true"] { background: $surfaceContainerLow$; border-radius: 16px; }
QFrame[businessEntry="true"]:hover { background: $surfaceContainerHigh$; }
QFrame[card="true"] { background: $surfaceContainerLow$; border-radius: 16px; }
QFrame[divider="true"] { color: $outlineVariant$; }
QListWidget#signInSuggestions { background: $surfaceContainer$; border: none; border-radius: 8px; padding: 4px; }
QListWidget#signInSuggestions::item { padding: 8px 6px; border-radius: 6px; }
QListWidget#signInSuggestions::item:hover { background: $surfaceContainerHighest$; }

QPushButton {
    background: transparent; color: $primary$; border: 1px solid $outlineVariant$;
    border-radius: 20px; padding: 10px 16px; min-height: 18px; font-weight: 600;
}
QPushButton:hover { background: $primaryHover$; }
QPushButton:pressed { background: $primaryPressed$; }
QPushButton:focus { border: 1px solid $primary$; }
QPushButton:disabled { color: $disabledText$; border-color: $disabledFill$; }
QPushButton[buttonKind="filled"] { background: $primary$; color: $onPrimary$; border: 1px solid $primary$; }
QPushButton[buttonKind="filled"]:hover { background: $primaryFilledHover$; border-color: $primaryFilledHover$; }
QPushButton[buttonKind="filled"]:pressed { background: $primaryFilledPressed$; }
QPushButton[buttonKind="filled"]:focus { border: 1px solid $onPrimaryContainer$; }
QPushButton[buttonKind="filled"]:disabled { background: $disabledFill$; color: $disabledText$; border-color: transparent; }
QPushButton[buttonKind="tonal"] { background: $secondaryContainer$; color: $onSecondaryContainer$; border: 1px solid $secondaryContainer$; }
QPushButton[buttonKind="text"] { border: 1px solid transparent; padding: 10px 12px; }
QPushButton[buttonKind="text"]:focus { border: 1px solid $outlineVariant$; }
QPushButton[missing="true"], QPushButton[missing="true"]:focus { border: 1px solid $error$; }

QCheckBox { spacing: 10px; }
QCheckBox::indicator {
    width: 14px; height: 14px; border: 2px solid $onSurfaceVariant$; border-radius: 2px; background: transparent;
}
QCheckBox::indicator:hover { border-color: $onSurface$; }
QCheckBox::indicator:checked { background: $primary$; border-color: $primary$; image: url($tick$); }
QCheckBox::indicator:disabled { border-color: $disabledText$; }
QCheckBox::indicator:checked:disabled { background: $disabledText$; border-color: transparent; }
QRadioButton { spacing: 10px; }
QRadioButton::indicator {
    width: 14px; height: 14px; border: 2px solid $onSurfaceVariant$; border-radius: 9px; background: transparent;
}
QRadioButton::indicator:hover { border-color: $onSurface$; }
QRadioButton::indicator:checked {
    border-color: $primary$;
    background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 $primary$, stop: 0.55 $primary$, stop: 0.6 transparent);
}
QRadioButton::indicator:disabled { border-color: $disabledText$; }
QRadioButton::indicator:checked:disabled {
    background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 $disabledText$, stop: 0.55 $disabledText$, stop: 0.6 transparent);
}

QToolButton { background: transparent; border: none; border-radius: 20px; padding: 8px; }
QToolButton:hover { background: $onSurfaceHover$; }
QToolButton:pressed { background: $onSurfacePressed$; }
QToolButton::menu-indicator { image: none; width: 0px; height: 0px; }
QWidget#outlinedField QToolButton { padding: 2px; border-radius: 14px; }
QToolButton[floatingAction="true"] { background: $primary$; border: none; border-radius: 16px; }
QToolButton[buttonKind="tonal"] { background: $secondaryContainer$; color: $onSecondaryContainer$; border-radius: 12px; padding: 8px 16px; }
QToolButton[buttonKind="tonal"]:disabled { background: $disabledFill$; color: $disabledText$; }

QLineEdit, QComboBox, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox {
    background: transparent; border: 1px solid $outline$; border-radius: 4px; padding: 9px 12px;
    selection-background-color: $primary$; selection-color: $onPrimary$;
}
QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid $primary$; padding: 8px 11px; }
QLineEdit:disabled, QComboBox:disabled { color: $disabledText$; border-color: $disabledFill$; }
QPrintDialog QLineEdit, QPrintDialog QComboBox, QPrintDialog QSpinBox,
QPageSetupWidget QComboBox, QPageSetupWidget QDoubleSpinBox { padding: 5px 8px; }
QPrintDialog QLineEdit:focus, QPrintDialog QComboBox:focus, QPrintDialog QSpinBox:focus,
QPageSetupWidget QComboBox:focus, QPageSetupWidget QDoubleSpinBox:focus { padding: 4px 7px; }
QComboBox::drop-down { border: none; background: transparent; width: 28px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: url($chevron$); width: 12px; height: 12px; }
QComboBox::down-arrow:disabled { image: url($chevronDisabled$); }
QComboBox QAbstractItemView {
    background: $surfaceContainer$; border: none; padding: 4px; outline: 0;
    selection-background-color: $onSurfaceHover$; selection-color: $onSurface$;
}
QWidget#outlinedField QLineEdit, QWidget#outlinedField QComboBox,
QWidget#outlinedField QLineEdit:focus, QWidget#outlinedField QComboBox:focus,
QFrame#outlinedDropdownFrame QComboBox, QFrame#outlinedDropdownFrame QComboBox:focus {
    border: none; padding: 0px; background: transparent;
}

QListWidget#suggestionList {
    background: $surfaceContainer$; border: 1px solid $outlineVariant$; border-radius: 4px; padding: 4px 0px;
    outline: 0;
}
QListWidget#suggestionList::item { border: none; padding: 10px 16px 10px 16px; }
QListWidget#suggestionList::item:hover, QListWidget#suggestionList::item:selected {
    background: $onSurfaceHover$; color: $onSurface$;
}

QFrame[dialogPanel="true"] { background: $surfaceContainerHigh$; border-radius: 28px; }
QTabWidget::pane { border: none; border-top: 1px solid $outlineVariant$; }
QTabBar::tab { background: transparent; color: $onSurfaceVariant$; padding: 10px 16px; border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:hover { background: $onSurfaceHover$; }
QTabBar::tab:selected { color: $primary$; border-bottom: 2px solid $primary$; }
QFrame#noticeBar { background: $inverseSurface$; border-radius: 8px; }
QLabel#noticeText { color: $inverseOnSurface$; }
QPushButton#noticeAction { color: $inversePrimary$; border: 1px solid transparent; padding: 10px 12px; }
QPushButton#noticeAction:hover { background: $inversePrimaryHover$; }
QPushButton#noticeAction:pressed { background: $inversePrimaryPressed$; }
QPushButton#noticeAction:focus { border: 1px solid $inversePrimary$; }
QFrame#outlinedDropdownFrame { border: 1px solid $outlineVariant$; border-radius: 0px; background: transparent; }

QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: $outlineVariant$; border-radius: 2px; min-height: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0px; width: 0px; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }
QScrollBar::handle:horizontal { background: $outlineVariant$; border-radius: 2px; min-width: 32px; }
QToolTip { background: $inverseSurface$; color: $inverseOnSurface$; border: none; padding: 6px 8px; border-radius: 4px; }
)CSS"_s;
    auto alpha = [](QColor color, double a) {
        color.setAlphaF(float(a));
        return color;
    };
    // Blends two colours into an opaque one. Filled buttons need this, since a translucent fill
    // would let the surface behind show instead of the button's own colour. With a = 0.08, a base
    // channel of 0.2 under 1.0 becomes 0.2 * 0.92 + 0.08 = 0.264.
    auto mix = [](const QColor &base, const QColor &over, double a) {
        return QColor::fromRgbF(float(base.redF() * (1 - a) + over.redF() * a),
                                float(base.greenF() * (1 - a) + over.greenF() * a),
                                float(base.blueF() * (1 - a) + over.blueF() * a));
    };
    // Hover uses 8 % of the overlay colour and pressed 12 %, whether mixed or translucent, so the
    // states feel alike on all controls.
    const QList<std::pair<QString, QColor>> tokens = {
        {u"primaryFilledPressed"_s, mix(c.primary, c.onPrimary, 0.12)},
        {u"primaryFilledHover"_s, mix(c.primary, c.onPrimary, 0.08)},
        {u"primaryPressed"_s, alpha(c.primary, 0.12)},
        {u"primaryHover"_s, alpha(c.primary, 0.08)},
        {u"onSurfaceHover"_s, alpha(c.onSurface, 0.08)},
        {u"onSurfacePressed"_s, alpha(c.onSurface, 0.12)},
        {u"disabledText"_s, alpha(c.onSurface, 0.38)},
        {u"disabledFill"_s, alpha(c.onSurface, 0.12)},
        {u"onPrimaryContainer"_s, c.onPrimaryContainer},
        {u"onPrimary"_s, c.onPrimary},
        {u"primary"_s, c.primary},
        {u"secondaryContainer"_s, c.secondaryContainer},
        {u"onSecondaryContainer"_s, c.onSecondaryContainer},
        {u"surfaceContainerHighest"_s, c.surfaceContainerHighest},
        {u"surfaceContainerHigh"_s, c.surfaceContainerHigh},
        {u"surfaceContainerLow"_s, c.surfaceContainerLow},
        {u"error"_s, c.error},
        {u"surfaceContainer"_s, c.surfaceContainer},
        {u"surface"_s, c.surface},
        {u"onSurfaceVariant"_s, c.onSurfaceVariant},
        {u"onSurface"_s, c.onSurface},
        {u"outlineVariant"_s, c.outlineVariant},
        {u"outline"_s, c.outline},
        {u"inverseSurface"_s, c.inverseSurface},
        {u"inverseOnSurface"_s, c.inverseOnSurface},
        {u"inversePrimaryPressed"_s, alpha(c.inversePrimary, 0.12)},
        {u"inversePrimaryHover"_s, alpha(c.inversePrimary, 0.08)},
        {u"inversePrimary"_s, c.inversePrimary},
    };
    // The closing "$" is part of what is searched, so "$primary$" cannot hit the start of
    // "$primaryHover$" and the order of the rows does not matter.
    for (const auto &[name, color] : tokens)
        sheet.replace(u'$' + name + u'$', cssColor(color));
    // The same opacity as disabledText, so the arrow of a disabled combo box fades along with its
    // text.
    QColor disabled = c.onSurface;
    disabled.setAlphaF(0.38f);
    sheet.replace(u"$chevronDisabled$"_s, chevronFile(disabled));
    sheet.replace(u"$chevron$"_s, chevronFile(c.onSurfaceVariant));
    // The tick lies on a box filled with primary, hence onPrimary.
    sheet.replace(u"$tick$"_s, tickFile(c.onPrimary));
    return sheet;
}

// Puts one brightness into effect for the whole application. It neither compares with the current
// one nor tells anybody; refreshColorScheme() does both. Restyling touches each widget, so it
// should run only on a real change.
void applyScheme(bool dark)
{
    // Recorded first, so code that asks currentScheme() while the palette and the sheet are being
    // applied already gets the new colours.
    state().dark = dark;
    QApplication::setPalette(schemePalette(dark));
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(styleSheetFor(scheme(dark)));
}

// Follows the system's light or dark setting: Qt reports a change of the platform's theme or
// palette as events; each one schedules one re-read. Windows also reads its setting every few
// seconds, because a change of the setting alone does not always reach the program as an event; a
// Linux desktop announces its choice through its settings portal.
class ThemeWatcher final : public QObject
{
public:
    explicit ThemeWatcher(QObject *parent) : QObject(parent)
    {
        m_debounce.setSingleShot(true);
        // An interval of 0 fires once control is back in the event loop, so a burst of events ends
        // in one re-read, made after the burst.
        m_debounce.setInterval(0);
        connect(&m_debounce, &QTimer::timeout, this, [] { refreshColorScheme(); });
#ifdef Q_OS_WIN
        m_poll.setInterval(3000);
        connect(&m_poll, &QTimer::timeout, this, [] { refreshColorScheme(); });
        m_poll.start();
#else
        // Connects only if the portal object already exists, so installTheme() must create it
        // before this watcher.
        if (state().desktop)
            connect(state().desktop, &DesktopColorScheme::changed, this,
                    [] { refreshColorScheme(); });
#endif
        // A filter on the application object sees the events of all objects in the GUI thread, so
        // what eventFilter() does per event has to stay cheap.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // One change of theme can reach many widgets as separate events; while the timer is
        // pending the others add nothing. Our own setPalette() also ends up here, but the re-read
        // then finds the brightness unchanged and stops, so there is no loop.
        if ((event->type() == QEvent::ThemeChange ||
             event->type() == QEvent::ApplicationPaletteChange) &&
            !m_debounce.isActive())
            m_debounce.start();
        // The event is only observed, never swallowed: widgets must still receive it.
        return QObject::eventFilter(watched, event);
    }

private:
    QTimer m_debounce;
#ifdef Q_OS_WIN
    QTimer m_poll;
#endif
};

} // namespace

// The brightness wanted now, which may differ from the one applied until the next refresh. The
// override beats all other sources, even the environment variable.
bool systemPrefersDark()
{
    if (state().override)
        return *state().override;
    return platformPrefersDark();
}

// An empty value gives the choice back to the system. Before installTheme() the value is just
// stored, and the installation then starts with it; afterwards it takes effect at once.
void setColorSchemeOverride(std::optional<bool> dark)
{
    state().override = dark;
    if (state().installed)
        refreshColorScheme();
}

// Both schemes are generated on the first call, whichever is asked for, and live until the program
// ends, so callers may keep the reference. A seed that changed later would have no effect.
const ColorScheme &scheme(bool dark)
{
    static const ColorScheme light = schemeFromSeed(primarySeed(), false);
    static const ColorScheme darkScheme = schemeFromSeed(primarySeed(), true);
    return dark ? darkScheme : light;
}

// Once installed, this is the scheme last applied and not a fresh look at the system, so custom
// painting matches the palette and the sheet on screen. Before that it is the scheme
// installTheme() would pick at this moment.
const ColorScheme &currentScheme()
{
    return scheme(state().installed ? state().dark : systemPrefersDark());
}

ThemeNotifier *themeNotifier()
{
    // The notifier is a child of the application object and dies with it. The guarded pointer then
    // turns null, and a later call makes a new one instead of returning a dangling pointer.
    static QPointer<ThemeNotifier> notifier;
    if (!notifier)
        notifier = new ThemeNotifier(QCoreApplication::instance());
    return notifier;
}

// Maps the scheme to the roles of QPalette, for what is painted from the palette and not from the
// style sheet, such as links in rich text. Only the text roles differ when disabled; the other
// roles are equal in the three groups.
QPalette schemePalette(bool dark)
{
    const ColorScheme &c = scheme(dark);
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        QColor text = c.onSurface;
        if (disabled)
            text.setAlphaF(0.38f);
        p.setColor(group, QPalette::Window, c.surface);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c.surface);
        p.setColor(group, QPalette::AlternateBase, c.surfaceContainerLow);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, c.surfaceContainerLow);
        // Enabled buttons write in primary, as the plain QPushButton rule of the style sheet does.
        p.setColor(group, QPalette::ButtonText, disabled ? text : c.primary);
        p.setColor(group, QPalette::BrightText, c.error);
        p.setColor(group, QPalette::PlaceholderText, c.onSurfaceVariant);
        p.setColor(group, QPalette::Highlight, c.primary);
        p.setColor(group, QPalette::HighlightedText, c.onPrimary);
        p.setColor(group, QPalette::Link, c.primary);
        p.setColor(group, QPalette::LinkVisited, c.tertiary);
        p.setColor(group, QPalette::ToolTipBase, c.inverseSurface);
        p.setColor(group, QPalette::ToolTipText, c.inverseOnSurface);
        p.setColor(group, QPalette::Light, c.surfaceBright);
        p.setColor(group, QPalette::Midlight, c.surfaceContainerHigh);
        p.setColor(group, QPalette::Mid, c.outlineVariant);
        p.setColor(group, QPalette::Dark, c.outline);
        p.setColor(group, QPalette::Shadow, c.shadow);
    }
    return p;
}

// Needs an existing QApplication, because the objects made here are its children. A second call
// does nothing. The order matters: fonts are registered before one is chosen, the portal object
// exists before the system's choice is read, and that reading happens before the style and the
// palette are replaced.
void installTheme()
{
    ThemeState &s = state();
    if (s.installed)
        return;
    registerFonts();
    installSpanish();
    WheelGuard::install();
#ifndef Q_OS_WIN
    s.desktop = new DesktopColorScheme(QCoreApplication::instance());
#endif
    platformPrefersDark(); // reads the platform's palette before ours replaces it
    // The application takes ownership of the style.
    QApplication::setStyle(new VendaliaStyle);
    QFont font(u"Manrope"_s);
    // In pixels, like the style sheet's 14px, so text laid out with the application font has the
    // size of styled text.
    font.setPixelSize(14);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    // Set before applying, so that currentScheme() answers with the brightness applyScheme()
    // records and does not ask the system again.
    s.installed = true;
    applyScheme(systemPrefersDark());
    new ThemeWatcher(QCoreApplication::instance());
}

// The common end of all triggers, cheap to call often: without an installed theme or a different
// brightness it returns at once. When a light system turns dark, dark is true against a stored
// false, so the scheme is applied and schemeChanged(true) emitted; the next poll finds true on
// both sides and stops.
void refreshColorScheme()
{
    ThemeState &s = state();
    if (!s.installed)
        return;
    const bool dark = systemPrefersDark();
    if (dark == s.dark)
        return;
    applyScheme(dark);
    // Emitted after applying, so receivers that call currentScheme() read the new colours.
    emit themeNotifier()->schemeChanged(dark);
}

// The names are indexed by the enum's value, so they must stay in the order of TextRole and match
// the textRole selectors of the sheet. Selectors on properties are evaluated when a widget is
// polished, and nothing is polished again here, so set the role before the widget is first shown.
void setTextRole(QWidget *widget, TextRole role)
{
    static const char *names[] = {"headline", "title", "titleSmall", "body", "bodySmall", "label"};
    widget->setProperty("textRole", QString::fromLatin1(names[int(role)]));
}

// The tone rules stand after the role rules in the sheet with equal weight, so a tone wins over a
// role's colour: a "label" with the tone "error" is drawn in $error$.
void setTextTone(QWidget *widget, TextTone tone)
{
    static const char *names[] = {"variant", "primary", "error"};
    widget->setProperty("textTone", QString::fromLatin1(names[int(tone)]));
    // A new property value alone does not restyle a widget on screen; polishing it again makes the
    // selectors match anew. One not shown yet is polished when it first appears.
    if (widget->isVisible()) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

// Runs restyle at once and again after each change of brightness, for colours that the sheet
// cannot set. The connection ends with the receiver, so restyle may capture the receiver but
// nothing that dies earlier. It is not told the brightness and should read currentScheme(). An
// empty function would throw on the first call.
void followScheme(QObject *receiver, std::function<void()> restyle)
{
    restyle();
    QObject::connect(themeNotifier(), &ThemeNotifier::schemeChanged, receiver,
                     [restyle = std::move(restyle)](bool) { restyle(); });
}

void setButtonKind(QWidget *button, ButtonKind kind)
{
    // In the order of ButtonKind. The sheet has no rule for "outlined": such a button keeps the
    // plain QPushButton look.
    static const char *names[] = {"outlined", "filled", "text", "tonal"};
    button->setProperty("buttonKind", QString::fromLatin1(names[int(kind)]));
    if (button->isVisible()) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

// Creates a button, styles it and appends it to the layout. The parent owns it; the returned
// pointer is for connecting signals and further settings.
QPushButton *addFormButton(QBoxLayout *layout, QWidget *parent, const QString &text,
                           const QString &name, ButtonKind kind)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    setButtonKind(button, kind);
    if (kind == ButtonKind::Filled)
        button->setMinimumHeight(44);
    // Inside a QDialog push buttons are auto-default, and Enter could press whichever has the
    // focus or comes first; here a default button has to be chosen explicitly.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(button);
    return button;
}

// Writes a colour as Qt's style sheets read it. Opaque colours become #rrggbb; others use rgba()
// with alpha on a scale of 0 to 255, not 0 to 1 as on the web, so an opacity of 0.12 is written as
// about 30.
QString cssColor(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace Core::Ui
