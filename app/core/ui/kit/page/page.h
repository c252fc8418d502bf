#pragma once

#include "core/ui/kit/icons/icons.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace Core::Ui {

// The frame of a screen: a bar with a back button, the title and the page's actions (shown once
// any of them is set), the body, a bar of buttons at the bottom and a floating main action. While
// busy, a line runs under the top bar and the actions and bottom bar are disabled, so a flow can
// show its whole length with one call.
class Page : public QWidget
{
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QLabel *titleLabel() const { return m_title; }
    // The back button at the start of the bar; it emits backRequested().
    QToolButton *showBack(const QString &tooltip);
    // An icon button at the end of the bar.
    QToolButton *addAction(Icon icon, const QString &tooltip, const QString &objectName);
    // Any other widget at the end of the bar (a text button, a menu).
    void addActionWidget(QWidget *widget);

    // The body fills the space between the bars; the page owns it.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }

    // The bottom bar, shown once something is added to it.
    void addBottomWidget(QWidget *widget, int stretch = 0);
    QWidget *bottomBar() const { return m_bottom; }

    // The round main action over the body's lower right corner.
    virtual QToolButton *setFloatingAction(Icon icon, const QString &tooltip,
                                           const QString &objectName);
    QToolButton *floatingAction() const { return m_floating; }
    // Any other widget in that place (a button with its text); the page takes it.
    void setFloatingWidget(QWidget *widget);
    // Whether the screen offers its floating action now (true until it says otherwise); the action
    // is enabled only while the screen offers it and the page is not busy.
    void setFloatingEnabled(bool enabled);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

signals:
    void backRequested();
    void busyChanged(bool busy);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFloatingAction();

    QWidget *m_bar = nullptr;
    QHBoxLayout *m_barLayout = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_back = nullptr;
    QList<QWidget *> m_actions;
    QProgressBar *m_busyLine = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_bottom = nullptr;
    QHBoxLayout *m_bottomLayout = nullptr;
    QToolButton *m_floating = nullptr;
    QWidget *m_floatingWidget = nullptr;
    bool m_busy = false;
    bool m_floatingOffered = true;
};

} // namespace Core::Ui
