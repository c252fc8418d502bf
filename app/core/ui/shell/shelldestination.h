#pragma once

#include "core/session/hometabs.h"
#include "core/ui/kit/icons/icons.h"

#include <QAbstractButton>
#include <QList>
#include <QString>

#include <functional>

namespace Core::Ui {

// The width of the side rail; its destinations fill it less a small margin.
inline constexpr int ShellRailWidth = 88;

// The icon that a tab definition names; a name that no icon has shows an empty circle.
Icon tabIcon(QStringView name);

// One destination of the rail or the drawer: the tab's icon and label, highlighted while current.
class ShellDestination final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { Rail, Drawer };
    ShellDestination(Look look, Icon icon, const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // A rail destination's height, full or compact (shorter pill, label closer).
    static int railHeight(bool compact) { return compact ? 52 : 64; }
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    Look m_look;
    Icon m_icon;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    bool m_compact = false;
};

// The destinations of the rail or of the drawer, one per tab, with the current one checked. They
// are made again, by `make`, only when the tabs change; `make` also puts each one in its place.
class ShellDestinationList
{
public:
    using Make = std::function<ShellDestination *(int index, const Core::HomeTab &tab)>;
    void setTabs(const QList<Core::HomeTab> &tabs, int current, const Make &make);
    const QList<ShellDestination *> &buttons() const { return m_buttons; }

private:
    QList<Core::HomeTab> m_tabs;
    QList<ShellDestination *> m_buttons;
};

} // namespace Core::Ui
