#pragma once

#include "core/ui/shell/shelldestination.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace Core::Ui {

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

} // namespace Core::Ui
