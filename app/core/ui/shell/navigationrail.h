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
    // True while the destinations are drawn shorter because the full ones would not fit the height
    // the rail is given.
    bool isCompact() const { return m_compact; }

signals:
    void tabChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitHeight();
    int heightNeeded(bool compact) const;

    QVBoxLayout *m_column = nullptr;
    ShellDestinationList m_tabButtons;
    bool m_compact = false;
};

} // namespace Core::Ui
