#pragma once

#include "core/session/hometabs.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace Core {
class LocalStore;
}

namespace Core::Ui {

// How many sales wait in the device's offline queue: the entries of "outbox:pendientes".
int pendingOfflineSaleCount(const Core::LocalStore &store);

// One destination of the rail or the drawer: the tab's icon and label, highlighted while current.
class ShellDestination final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { Rail, Drawer };
    ShellDestination(Look look, QString iconName, const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    Look m_look;
    QString m_iconName;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

// The destinations of the rail or of the drawer, one per tab, with the current one checked. They are
// made again, by `make`, only when the tabs change; `make` also puts each one in its place.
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

// The side rail of large windows: one destination per tab, labels always shown.
class NavigationRail final : public QWidget
{
    Q_OBJECT
public:
    explicit NavigationRail(QWidget *parent = nullptr);
    void setTabs(const QList<Core::HomeTab> &tabs, int current);

signals:
    void tabChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
    ShellDestinationList m_tabButtons;
};

// The drawer of small windows, over the shell with a dimmed cover: the business's name, one
// destination per tab, a divider and "Cambiar de negocio". Choosing anything closes it first.
class NavigationDrawer final : public QWidget
{
    Q_OBJECT
public:
    explicit NavigationDrawer(QWidget *parent = nullptr);
    void setContent(const QString &businessName, const QList<Core::HomeTab> &tabs, int current);
    // Shows it over the whole of its parent and gives the current destination the focus.
    void open();
    void close();

signals:
    void tabChosen(int index);
    void changeBusinessChosen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect panelRect() const;

    QWidget *m_panel = nullptr;
    QLabel *m_header = nullptr;
    QVBoxLayout *m_destinations = nullptr;
    ShellDestination *m_changeBusiness = nullptr;
    ShellDestinationList m_tabButtons;
};

// The title bar's chip of sales waiting to be sent: a cloud-off icon and "3 sin sincronizar".
class PendingSalesChip final : public QWidget
{
    Q_OBJECT
public:
    explicit PendingSalesChip(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
};

// What a tab shows until its screen exists: the tab's icon and label and one plain sentence.
QWidget *makeTabEmptyState(const Core::HomeTab &tab);

} // namespace Core::Ui
