#include "core/ui/shell/navigationrail.h"

#include "core/ui/kit/icons/homeshellicons.h"
#include "core/ui/kit/theme/theme.h"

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
    m_column->addStretch(1);
}

void NavigationRail::setTabs(const QList<Core::HomeTab> &tabs, int current)
{
    m_tabButtons.setTabs(tabs, current, [this](int i, const Core::HomeTab &tab) {
        auto *button = new ShellDestination(ShellDestination::Look::Rail, tab.icon, tab.label, this);
        button->setObjectName(u"railDestination"_s);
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

} // namespace Core::Ui
