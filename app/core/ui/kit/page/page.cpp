/*
 * Stacks a top bar, a busy line, the body and a bottom bar in one column, and keeps a floating
 * widget above them outside the layout. The bars start hidden and the calls that fill them show
 * them. Two flags, busy and offered, decide together whether the floating widget is enabled, while
 * busy alone rules the actions and the bottom bar. Since no layout places the floating widget, its
 * position is worked out again on each resize.
 */
#include "core/ui/kit/page/page.h"

#include "core/ui/kit/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

constexpr int kFloatingSize = 56;
constexpr int kFloatingMargin = 24;

QToolButton *barButton(Icon kind, const QString &tooltip, const QString &objectName,
                       QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(icon(kind, &ColorScheme::onSurfaceVariant));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

Page::Page(QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setObjectName(u"pageBar"_s);
    m_barLayout = new QHBoxLayout(m_bar);
    // The wide left margin is for a title standing first; showBack() narrows it to 8, as the
    // button brings its own room around the icon.
    m_barLayout->setContentsMargins(24, 8, 8, 8);
    m_barLayout->setSpacing(4);
    m_title = new QLabel(m_bar);
    m_title->setObjectName(u"pageTitle"_s);
    setTextRole(m_title, TextRole::Title);
    m_barLayout->addWidget(m_title, 1);
    m_bar->hide();
    m_column->addWidget(m_bar);

    // A thin running line under the bar while the page is busy.
    m_busyLine = new QProgressBar(this);
    m_busyLine->setObjectName(u"pageBusy"_s);
    m_busyLine->setRange(0, 0);
    m_busyLine->setTextVisible(false);
    m_busyLine->setFixedHeight(3);
    m_busyLine->hide();
    m_column->addWidget(m_busyLine);

    // An empty widget holds the body's place until setBody() swaps it; the stretch of 1 gives this
    // slot the height the bars leave.
    m_body = new QWidget(this);
    m_column->addWidget(m_body, 1);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(u"pageBottomBar"_s);
    m_bottomLayout = new QHBoxLayout(m_bottom);
    m_bottomLayout->setContentsMargins(16, 8, 16, 12);
    m_bottom->hide();
    m_column->addWidget(m_bottom);
}

void Page::setTitle(const QString &title)
{
    m_title->setText(title);
    m_bar->show();
}

QString Page::title() const
{
    return m_title->text();
}

QToolButton *Page::showBack(const QString &tooltip)
{
    // The button is made and connected once, so repeated calls change the tooltip without emitting
    // backRequested() twice for a click.
    if (!m_back) {
        m_back = barButton(Icon::ArrowBack, tooltip, u"pageBack"_s, m_bar);
        m_barLayout->insertWidget(0, m_back);
        m_barLayout->setContentsMargins(8, 8, 8, 8);
        connect(m_back, &QToolButton::clicked, this, &Page::backRequested);
    }
    m_back->setToolTip(tooltip);
    m_bar->show();
    return m_back;
}

QToolButton *Page::addAction(Icon icon, const QString &tooltip, const QString &objectName)
{
    QToolButton *button = barButton(icon, tooltip, objectName, m_bar);
    addActionWidget(button);
    return button;
}

void Page::addActionWidget(QWidget *widget)
{
    widget->setParent(m_bar);
    m_barLayout->addWidget(widget);
    // The list holds plain pointers that setBusy() goes through, so an added widget must live as
    // long as the page.
    m_actions << widget;
    // A widget added during a busy spell starts disabled, like the others; setBusy(false) enables
    // it.
    widget->setEnabled(!m_busy);
    m_bar->show();
}

void Page::setBody(QWidget *body)
{
    // Without this check, passing the current body again would end in deleting it below.
    if (body == m_body)
        return;
    body->setParent(this);
    // replaceWidget() returns the old layout item, which the caller must delete; the old body is
    // still a child of the page and is deleted separately. Pointers to it are invalid after this
    // call.
    delete m_column->replaceWidget(m_body, body);
    delete m_body;
    m_body = body;
    // The new body became the topmost child when it was given its parent, and would cover the
    // floating widget.
    if (m_floatingWidget)
        m_floatingWidget->raise();
}

void Page::addBottomWidget(QWidget *widget, int stretch)
{
    widget->setParent(m_bottom);
    m_bottomLayout->addWidget(widget, stretch);
    m_bottom->show();
}

QToolButton *Page::setFloatingAction(Icon kind, const QString &tooltip, const QString &objectName)
{
    if (!m_floating) {
        m_floating = new QToolButton(this);
        m_floating->setIconSize(QSize(24, 24));
        m_floating->setFixedSize(kFloatingSize, kFloatingSize);
        m_floating->setCursor(Qt::PointingHandCursor);
        m_floating->setProperty("floatingAction", true); // its look is the style sheet's
        // Enabling and placing go through m_floatingWidget, which may be this button or the widget
        // from setFloatingWidget().
        m_floatingWidget = m_floating;
    }
    m_floating->setObjectName(objectName);
    m_floating->setToolTip(tooltip);
    m_floating->setAccessibleName(tooltip);
    m_floating->setIcon(icon(kind, &ColorScheme::onPrimary));
    m_floating->setEnabled(m_floatingOffered && !m_busy);
    placeFloatingAction();
    return m_floating;
}

void Page::setFloatingWidget(QWidget *widget)
{
    widget->setParent(this);
    m_floatingWidget = widget;
    widget->setEnabled(m_floatingOffered && !m_busy);
    widget->show();
    placeFloatingAction();
}

void Page::setBusy(bool busy)
{
    // Busy is a flag and not a count: after two calls with true, one with false ends it.
    // busyChanged() is emitted only on a real change, once the widgets are up to date.
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_busyLine->setVisible(busy);
    for (QWidget *action : std::as_const(m_actions))
        action->setEnabled(!busy);
    m_bottom->setEnabled(!busy);
    if (m_floatingWidget)
        m_floatingWidget->setEnabled(m_floatingOffered && !busy);
    emit busyChanged(busy);
}

void Page::setFloatingEnabled(bool enabled)
{
    // The wish is remembered, so that setBusy(false) does not enable an action the screen has
    // withdrawn.
    m_floatingOffered = enabled;
    if (m_floatingWidget)
        m_floatingWidget->setEnabled(enabled && !m_busy);
}

void Page::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingAction();
}

void Page::placeFloatingAction()
{
    if (!m_floatingWidget)
        return;
    // isHidden() tells whether the bar itself is hidden, even before the page is on screen, when
    // isVisible() would be false anyway. On an 800 by 600 page without a bottom bar, the 56 pixel
    // button lands at 720, 520.
    const int bottom = m_bottom->isHidden() ? height() : m_bottom->y();
    m_floatingWidget->adjustSize();
    m_floatingWidget->move(width() - m_floatingWidget->width() - kFloatingMargin,
                           bottom - m_floatingWidget->height() - kFloatingMargin);
    m_floatingWidget->raise();
}

} // namespace Core::Ui
