/*
 * Draws a dimmed cover over the parent widget with a panel of destinations at its left, and
 * reports what the user picks there. The constructor builds the fixed parts, setContent fills in
 * the name and the tab buttons, and open shows the result over the parent. A click on a
 * destination hides the drawer and then emits a signal, so acting on the choice is left to the
 * receiver. A press outside the panel or Escape hides it with no signal. Layout, painting and hit
 * testing share panelRect.
 */
#include "core/ui/shell/navigationdrawer.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

constexpr int DrawerMaxWidth = 300;
constexpr int DrawerMinGap = 56; // the cover stays visible (and tappable) right of the panel

} // namespace

NavigationDrawer::NavigationDrawer(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"navigationDrawer"_s);
    setFocusPolicy(Qt::StrongFocus);
    hide();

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
    // The widget itself draws nothing but keeps 17 pixels free: paintEvent rules a 1-pixel line
    // through its middle, with 8 above and 8 below.
    divider->setFixedHeight(17);
    column->addWidget(divider);

    m_changeBusiness =
        new ShellDestination(ShellDestination::Look::Drawer, tabIcon(Core::changeBusinessIcon()),
                             Core::changeBusinessLabel(), m_panel);
    m_changeBusiness->setObjectName(u"changeBusinessDestination"_s);
    // ShellDestination makes itself checkable, but this entry is an action and not a tab, so it
    // must not stay highlighted after a click.
    m_changeBusiness->setCheckable(false);
    connect(m_changeBusiness, &QAbstractButton::clicked, this, [this] {
        close();
        emit changeBusinessChosen();
    });
    column->addWidget(m_changeBusiness);
    column->addStretch(1);
}

void NavigationDrawer::setContent(const QString &businessName, const QList<Core::HomeTab> &tabs,
                                  int current)
{
    m_header->setText(businessName);
    // The handlers capture the index i. That stays right because a changed tab list makes setTabs
    // build new buttons, while an unchanged one keeps both buttons and indexes.
    m_tabButtons.setTabs(tabs, current, [this](int i, const Core::HomeTab &tab) {
        auto *button = new ShellDestination(ShellDestination::Look::Drawer, tabIcon(tab.icon),
                                            tab.label, m_panel);
        button->setObjectName(u"drawerDestination"_s);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            close();
            emit tabChosen(i);
        });
        m_destinations->addWidget(button);
        return button;
    });
}

QRect NavigationDrawer::panelRect() const
{
    // A parent 320 wide gives a panel of 264 (320 - 56), one 400 wide gives the full 300, and
    // below 56 the width stops at 0 and does not turn negative.
    const int w = std::max(0, std::min(DrawerMaxWidth, width() - DrawerMinGap));
    return QRect(0, 0, w, height());
}

void NavigationDrawer::open()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
    // The popup reason is not a Tab reason, so the focused destination shows no keyboard highlight
    // until the user moves with Tab. With no destination checked the drawer takes the focus
    // itself, which keeps Escape working.
    for (ShellDestination *button : m_tabButtons.buttons()) {
        if (button->isChecked()) {
            button->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    setFocus(Qt::PopupFocusReason);
}

// Hides QWidget::close on purpose of the same name: no close event is sent and the widget lives on
// for the next open.
void NavigationDrawer::close()
{
    hide();
}

void NavigationDrawer::resizeEvent(QResizeEvent *event)
{
    // The panel is in no layout of the drawer, so it has to be placed by hand at each resize.
    m_panel->setGeometry(panelRect());
    QWidget::resizeEvent(event);
}

void NavigationDrawer::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = currentScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), withAlpha(c.scrim, 0.32));
    const QRectF panel = panelRect();
    QPainterPath shape;
    constexpr double r = 16.0;
    shape.moveTo(panel.topLeft());
    shape.lineTo(panel.right() - r, panel.top());
    // Qt counts angles anticlockwise from three o'clock: starting at 90 and sweeping -90 rounds
    // the top right corner from its top to its side. The left corners stay square against the
    // window's edge.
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
        // The divider's geometry is relative to the panel, while the painter works in the drawer's
        // coordinates.
        const QRect d = divider->geometry().translated(m_panel->pos());
        p.setPen(QPen(c.outlineVariant, 1));
        p.drawLine(QPointF(d.left() + 16, d.center().y() + 0.5),
                   QPointF(d.right() - 16, d.center().y() + 0.5));
    }
}

void NavigationDrawer::mousePressEvent(QMouseEvent *event)
{
    if (!panelRect().contains(event->position().toPoint()))
        close();
    // Accepted in both cases, so a press on the cover or on a bare part of the panel does not
    // travel on to the parent.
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

} // namespace Core::Ui
