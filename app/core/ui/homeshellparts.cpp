/*
 * Builds the pieces of the home shell: destination buttons, the rail and drawer that hold them,
 * the chip of unsent sales and the page of an empty tab. The tabs and the current index come in
 * through NavigationRail::setTabs or NavigationDrawer::setContent, and ShellDestinationList turns
 * them into buttons through a callback of its owner. A click goes out as tabChosen with the tab's
 * index. The click also toggles that button's own check mark, so the highlight settles only when
 * the tabs are set again with the new current index. Most colours are read from currentScheme()
 * while painting; labels that hold theirs in a pixmap or style sheet are renewed on schemeChanged.
 */
#include "core/ui/homeshellparts.h"

#include "core/store/localstore.h"
#include "core/ui/homeshellicons.h"
#include "core/ui/theme.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// Destinations are 8 pixels narrower than the rail, 80 of 88, which leaves room for its 4 pixel
// margin on each side.
constexpr int RailWidth = 88;
constexpr int DrawerMaxWidth = 300;
constexpr int DrawerMinGap = 56; // the cover stays visible (and tappable) right of the panel

// The colour is taken by value, so the scheme's own colour keeps its alpha.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

int pendingOfflineSaleCount(const Core::LocalStore &store)
{
    // A list the store doesn't return counts as zero, the same as an empty queue.
    const std::optional<QStringList> pending = store.getTextList(u"outbox:pendientes"_s);
    return pending ? int(pending->size()) : 0;
}

// --- ShellDestination ------------------------------------------------------------------------

ShellDestination::ShellDestination(Look look, QString iconName, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_look(look), m_iconName(std::move(iconName))
{
    // The label is kept as the button's text, and paintEvent reads it back from there.
    setText(label);
    setCheckable(true);
    // Which one is checked is decided by ShellDestinationList from the current index, not by Qt's
    // exclusivity among siblings.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it was; Tab and direct setFocus calls, as in
    // NavigationDrawer::open, still work.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
    // In the rail the width is that of sizeHint; in the drawer the button stretches to the panel's
    // width.
    setSizePolicy(look == Look::Rail ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ShellDestination::sizeHint() const
{
    return m_look == Look::Rail ? QSize(RailWidth - 8, 64) : QSize(240, 56);
}

void ShellDestination::enterEvent(QEnterEvent *event)
{
    // The hover is kept in a flag because paintEvent draws the whole button, so each change must
    // also ask for a repaint.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellDestination::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShellDestination::focusInEvent(QFocusEvent *event)
{
    // Only focus that came by the keyboard is drawn; a click or a page change gives none.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // NavigationDrawer::open gives the focus with PopupFocusReason, so the destination focused at
    // opening isn't drawn as focused until the user moves with Tab.
    QAbstractButton::focusInEvent(event);
}

void ShellDestination::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = currentScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QColor iconColor = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
    QFont f = font();
    f.setWeight(selected ? QFont::DemiBold : QFont::Medium);

    QRectF pill;
    QRectF iconRect;
    QRectF labelRect;
    int alignment = 0;
    if (m_look == Look::Rail) {
        // At the hinted 80 x 64 the pill starts at x = (80 - 56) / 2 = 12 and spans y 6 to 38. The
        // icon is centred in it, at (28, 10), and the label gets what is left from y = 42 down, 22
        // pixels.
        pill = QRectF((width() - 56) / 2.0, 6, 56, 32);
        iconRect = QRectF(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
        labelRect = QRectF(0, pill.bottom() + 4, width(), height() - pill.bottom() - 4);
        alignment = Qt::AlignHCenter | Qt::AlignTop;
        f.setPixelSize(12);
    } else {
        pill = QRectF(0, 0, width(), height());
        iconRect = QRectF(16, (height() - 24) / 2.0, 24, 24);
        // The label starts after the 16 pixel inset, the 24 pixel icon and a 12 pixel gap, 52 in
        // all. Taking 64 off the width keeps another 12 free on the right: a 240 pixel button has
        // its text from 52 to 228.
        labelRect = QRectF(52, 0, width() - 64, height());
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
        f.setPixelSize(14);
    }
    const double radius = pill.height() / 2.0;
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.secondaryContainer);
        p.drawRoundedRect(pill, radius, radius);
    }
    // The flag isn't cleared when the focus leaves, so it counts only together with hasFocus().
    const bool keyboardFocus = hasFocus() && m_keyboardFocus;
    // This translucent layer goes over the selected pill and under the icon and text, so a current
    // destination still shows hover and press. Pressed wins over hovered or focused, with 0.12
    // instead of 0.08.
    if (m_hovered || isDown() || keyboardFocus) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.onSurface, isDown() ? 0.12 : 0.08));
        p.drawRoundedRect(pill, radius, radius);
    }
    p.drawPixmap(iconRect.topLeft(), shellIconPixmap(m_iconName, 24, iconColor, devicePixelRatioF()));
    p.setFont(f);
    p.setPen(selected ? (m_look == Look::Rail ? c.onSurface : c.onSecondaryContainer) : c.onSurfaceVariant);
    // The text is measured with the font it is drawn in, whose size and weight were changed above;
    // the widget's own font would cut it at the wrong place.
    const QString shown = QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(labelRect.width()));
    p.drawText(labelRect, alignment, shown);
}

// --- ShellDestinationList --------------------------------------------------------------------

void ShellDestinationList::setTabs(const QList<Core::HomeTab> &tabs, int current, const Make &make)
{
    // With equal tabs the buttons are kept, so a mere change of page doesn't lose their hover or
    // focus.
    if (tabs != m_tabs) {
        // Deleting a button also takes it out of its layout, so `make` finds the places free
        // again.
        qDeleteAll(m_buttons);
        m_buttons.clear();
        m_tabs = tabs;
        for (int i = 0; i < tabs.size(); ++i)
            m_buttons.append(make(i, tabs[i]));
    }
    // This runs on each call, also when the buttons were kept. With three tabs and current 1 the
    // marks become off, on, off; an index outside the list, such as -1, leaves none checked.
    // setChecked doesn't emit clicked, so no tabChosen comes back from here.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == current);
}

// --- NavigationRail --------------------------------------------------------------------------

NavigationRail::NavigationRail(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"navigationRail"_s);
    setFixedWidth(RailWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(4, 8, 4, 8);
    m_column->setSpacing(4);
    // The stretch stays last, since each destination is inserted before it, and so pushes them to
    // the top.
    m_column->addStretch(1);
}

void NavigationRail::setTabs(const QList<Core::HomeTab> &tabs, int current)
{
    m_tabButtons.setTabs(tabs, current, [this](int i, const Core::HomeTab &tab) {
        auto *button = new ShellDestination(ShellDestination::Look::Rail, tab.icon, tab.label, this);
        button->setObjectName(u"railDestination"_s);
        // The index is captured by value and stays right because the buttons are made anew
        // whenever the tabs change.
        connect(button, &QAbstractButton::clicked, this, [this, i] { emit tabChosen(i); });
        m_column->insertWidget(i, button, 0, Qt::AlignHCenter);
        return button;
    });
}

void NavigationRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentScheme().surface);
}

// --- NavigationDrawer ------------------------------------------------------------------------

NavigationDrawer::NavigationDrawer(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"navigationDrawer"_s);
    // The drawer can hold the focus itself, which open() needs when no destination is checked;
    // otherwise Escape would not reach it.
    setFocusPolicy(Qt::StrongFocus);
    hide();

    // The panel only lays out its children. Its background and the divider's line are painted by
    // the drawer, which lies beneath it.
    m_panel = new QWidget(this);
    m_panel->setObjectName(u"navigationDrawerPanel"_s);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    m_header = new QLabel(m_panel);
    m_header->setObjectName(u"drawerHeader"_s);
    setTextRole(m_header, TextRole::TitleSmall);
    m_header->setWordWrap(true);
    m_header->setStyleSheet(u"padding: 16px 16px 16px 16px;"_s);
    column->addSpacing(8);
    column->addWidget(m_header);

    m_destinations = new QVBoxLayout;
    m_destinations->setSpacing(0);
    column->addLayout(m_destinations);

    auto *divider = new QWidget(m_panel);
    divider->setObjectName(u"drawerDivider"_s);
    // An empty strip that keeps the room: paintEvent draws a one pixel line in its middle, with 8
    // pixels above and 8 below.
    divider->setFixedHeight(17);
    column->addWidget(divider);

    m_changeBusiness = new ShellDestination(
        ShellDestination::Look::Drawer, Core::changeBusinessIcon(), Core::changeBusinessLabel(), m_panel);
    m_changeBusiness->setObjectName(u"changeBusinessDestination"_s);
    // This is an action and not a place, so a click must not leave it highlighted as current.
    m_changeBusiness->setCheckable(false);
    connect(m_changeBusiness, &QAbstractButton::clicked, this, [this] {
        close();
        emit changeBusinessChosen();
    });
    column->addWidget(m_changeBusiness);
    column->addStretch(1);
}

void NavigationDrawer::setContent(const QString &businessName, const QList<Core::HomeTab> &tabs, int current)
{
    m_header->setText(businessName);
    m_tabButtons.setTabs(tabs, current, [this](int i, const Core::HomeTab &tab) {
        auto *button = new ShellDestination(ShellDestination::Look::Drawer, tab.icon, tab.label, m_panel);
        button->setObjectName(u"drawerDestination"_s);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            close();
            emit tabChosen(i);
        });
        // This layout holds nothing but the tab buttons, so appending in index order is enough,
        // unlike in the rail with its stretch.
        m_destinations->addWidget(button);
        return button;
    });
}

// Resizing, painting and the press test all use this rectangle, so they agree on where the panel
// ends. A 400 pixel drawer gets a 300 pixel panel, a 320 pixel one gets 264 to keep the gap, and
// one narrower than the gap gets 0 and not a negative width.
QRect NavigationDrawer::panelRect() const
{
    const int w = std::max(0, std::min(DrawerMaxWidth, width() - DrawerMinGap));
    return QRect(0, 0, w, height());
}

void NavigationDrawer::open()
{
    // The parent may have been resized while the drawer was hidden, so its size is taken at each
    // opening; resizeEvent then fits the panel.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
    for (ShellDestination *button : m_tabButtons.buttons()) {
        if (button->isChecked()) {
            button->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // With no current tab the drawer takes the focus itself, so the keyboard doesn't stay with the
    // page below.
    setFocus(Qt::PopupFocusReason);
}

// Replaces QWidget::close() for callers of this class: it only hides, without a close event, and
// the drawer can be opened again.
void NavigationDrawer::close()
{
    hide();
}

void NavigationDrawer::resizeEvent(QResizeEvent *event)
{
    m_panel->setGeometry(panelRect());
    QWidget::resizeEvent(event);
}

void NavigationDrawer::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = currentScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), withAlpha(c.scrim, 0.32));
    // As a QRectF, right() and bottom() are the true edges, while those of a QRect lie one pixel
    // short.
    const QRectF panel = panelRect();
    QPainterPath shape;
    constexpr double r = 16.0;
    shape.moveTo(panel.topLeft());
    shape.lineTo(panel.right() - r, panel.top());
    // Negative sweeps run clockwise: this arc goes from the top of the corner to its right side,
    // and the later one from the right side to the bottom. For a 300 pixel panel the top edge ends
    // at 284 and the curve at 300. The left corners stay square.
    shape.arcTo(QRectF(panel.right() - 2 * r, panel.top(), 2 * r, 2 * r), 90, -90);
    shape.lineTo(panel.right(), panel.bottom() - r);
    shape.arcTo(QRectF(panel.right() - 2 * r, panel.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    shape.lineTo(panel.bottomLeft());
    shape.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c.surfaceContainerLow);
    p.drawPath(shape);
    // The divider between the tabs and "Cambiar de negocio".
    if (auto *divider = m_panel->findChild<QWidget *>(u"drawerDivider"_s)) {
        // The divider's geometry is in the panel's coordinates, so it is moved into the drawer's
        // before painting.
        const QRect d = divider->geometry().translated(m_panel->pos());
        p.setPen(QPen(c.outlineVariant, 1));
        p.drawLine(QPointF(d.left() + 16, d.center().y() + 0.5), QPointF(d.right() - 16, d.center().y() + 0.5));
    }
}

void NavigationDrawer::mousePressEvent(QMouseEvent *event)
{
    if (!panelRect().contains(event->position().toPoint()))
        close();
    // Presses inside the panel that no child took arrive here too; accepting them keeps them from
    // the page under the drawer.
    event->accept();
}

void NavigationDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- PendingSalesChip ------------------------------------------------------------------------

PendingSalesChip::PendingSalesChip(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"pendingSalesChip"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(6);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(18, 18);
    row->addWidget(m_icon);
    m_text = new QLabel(this);
    m_text->setObjectName(u"pendingSalesChipText"_s);
    row->addWidget(m_text);
    setFixedHeight(32);
    setToolTip(u"Ventas guardadas en este equipo que se enviarán al recuperar la conexión."_s);
    // The icon's pixmap and the text's style sheet have the colour built in, so a repaint alone
    // would keep the old scheme.
    connect(themeNotifier(), &ThemeNotifier::schemeChanged, this, &PendingSalesChip::restyle);
    restyle();
}

void PendingSalesChip::setText(const QString &text)
{
    // The chip counts nothing itself: the caller passes the whole sentence, and the label holds
    // the only copy.
    m_text->setText(text);
}

QString PendingSalesChip::text() const
{
    return m_text->text();
}

void PendingSalesChip::restyle()
{
    const ColorScheme &c = currentScheme();
    m_icon->setPixmap(shellIconPixmap(u"cloud_off"_s, 18, c.onSurfaceVariant, devicePixelRatioF()));
    m_text->setStyleSheet(u"font-size: 13px; font-weight: 600; color: %1;"_s.arg(cssColor(c.onSurfaceVariant)));
    update();
}

void PendingSalesChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(currentScheme().outlineVariant, 1));
    p.setBrush(Qt::NoBrush);
    // The half pixel inset puts the one pixel outline on pixel centres and keeps it wholly inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// --- Empty state -----------------------------------------------------------------------------

QWidget *makeTabEmptyState(const Core::HomeTab &tab)
{
    const ColorScheme &c = currentScheme();
    // The page is made without a parent, so the caller must place it in a layout or stack, or
    // delete it.
    auto *page = new QWidget;
    page->setObjectName(u"tabEmptyState"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    auto *icon = new QLabel(page);
    icon->setPixmap(shellIconPixmap(tab.icon, 48, c.onSurfaceVariant, page->devicePixelRatioF()));
    // The label is also the connection's context, so the connection ends with it and the captured
    // pointer isn't used afterwards. The icon's name is copied because `tab` may be gone when the
    // scheme changes.
    QObject::connect(themeNotifier(), &ThemeNotifier::schemeChanged, icon, [icon, name = tab.icon] {
        icon->setPixmap(shellIconPixmap(name, 48, currentScheme().onSurfaceVariant, icon->devicePixelRatioF()));
    });
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(tab.label, page);
    title->setObjectName(u"tabEmptyTitle"_s);
    setTextRole(title, TextRole::TitleSmall);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *sentence = new QLabel(u"Esta sección estará disponible pronto."_s, page);
    sentence->setObjectName(u"tabEmptyText"_s);
    setTextRole(sentence, TextRole::Body);
    sentence->setStyleSheet(u"color: %1;"_s.arg(cssColor(c.onSurfaceVariant)));
    QObject::connect(themeNotifier(), &ThemeNotifier::schemeChanged, sentence, [sentence] {
        sentence->setStyleSheet(u"color: %1;"_s.arg(cssColor(currentScheme().onSurfaceVariant)));
    });
    sentence->setAlignment(Qt::AlignCenter);
    sentence->setWordWrap(true);
    // Added without an alignment, unlike the icon and title, so it spans the column and has a
    // width to wrap in.
    column->addWidget(sentence);
    column->addStretch(1);
    return page;
}

} // namespace Core::Ui
