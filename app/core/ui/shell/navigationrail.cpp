/*
 * Stacks one button per tab in a fixed-width column and switches all of them to a shorter form
 * when the full one does not fit. setTabs fills the column, and a click comes out as tabChosen
 * with the tab's index. The rail watches its parent's size through an event filter, because the
 * parent's height and not its own decides the form.
 */
#include "core/ui/shell/navigationrail.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

NavigationRail::NavigationRail(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"navigationRail"_s);
    setFixedWidth(ShellRailWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(4, 8, 4, 8);
    m_column->setSpacing(4);
    // The stretch stays last and pushes the buttons to the top: each one is inserted at its tab
    // index, ahead of it.
    m_column->addStretch(1);
}

void NavigationRail::setTabs(const QList<Core::HomeTab> &tabs, int current)
{
    m_tabButtons.setTabs(tabs, current, [this](int i, const Core::HomeTab &tab) {
        auto *button =
            new ShellDestination(ShellDestination::Look::Rail, tabIcon(tab.icon), tab.label, this);
        button->setObjectName(u"railDestination"_s);
        connect(button, &QAbstractButton::clicked, this, [this, i] { emit tabChosen(i); });
        m_column->insertWidget(i, button, 0, Qt::AlignHCenter);
        return button;
    });
    // New buttons start in the full form, and fitHeight returns early when the mode has not
    // changed, so they are given the present mode here.
    for (ShellDestination *button : m_tabButtons.buttons())
        button->setCompact(m_compact);
    fitHeight();
}

// Five tabs need 16 + 5 * (64 + 4) = 356 pixels in full and 16 + 5 * (52 + 4) = 296 when compact.
int NavigationRail::heightNeeded(bool compact) const
{
    const qsizetype n = m_tabButtons.buttons().size();
    const QMargins m = m_column->contentsMargins();
    return m.top() + m.bottom() +
           int(n) * (ShellDestination::railHeight(compact) + m_column->spacing());
}

// The rail sits in a scroll area; the height it is given is that of the area's viewport.
void NavigationRail::fitHeight()
{
    const QWidget *holder = parentWidget();
    const int available = holder ? holder->height() : height();
    // Measured against the full form even while compact, so the result does not depend on the
    // present mode and cannot flip back and forth.
    const bool compact = heightNeeded(false) > available;
    if (compact == m_compact)
        return;
    m_compact = compact;
    for (ShellDestination *button : m_tabButtons.buttons())
        button->setCompact(compact);
    m_column->invalidate();
}

bool NavigationRail::event(QEvent *event)
{
    // At this point parentWidget is still the old parent; after ParentChange it is the new one.
    // The filter therefore moves along with the rail.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        fitHeight();
    }
    return QWidget::event(event);
}

bool NavigationRail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitHeight();
    return QWidget::eventFilter(watched, event);
}

void NavigationRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentScheme().surface);
}

} // namespace Core::Ui
