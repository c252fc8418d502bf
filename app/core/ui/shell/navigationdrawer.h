#pragma once

#include "core/ui/shell/shelldestination.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace Core::Ui {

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

} // namespace Core::Ui
