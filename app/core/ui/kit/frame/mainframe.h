#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace Core::Ui {

class DialogLayer;
class Navigator;
class NoticeBar;

// The window's frame: the update banner slot on top, and below it the page area with its layers
// from the bottom up: the activity watcher around the navigator, the dialogs, the notification bar
// and the lock layer. The lock covers the page area only, never the banner.
class MainFrame : public QWidget
{
    Q_OBJECT
public:
    explicit MainFrame(QWidget *parent = nullptr);
    ~MainFrame() override;

    Navigator *navigator() const;
    DialogLayer *dialogs() const;
    NoticeBar *notices() const;
    // The slot above the page area, sized to its content (empty: no height).
    QWidget *updateBannerSlot() const;
    // The slot around the navigator where the activity watcher sits.
    QWidget *activityWatcher() const;
    // The lock layer: hidden until setLockShown(true); covers pages, dialogs and notices.
    QWidget *lockLayer() const;

    void setUpdateBanner(QWidget *banner);
    void setLockWidget(QWidget *lock);
    void setLockShown(bool shown);

    // The frame that holds `widget`; the root frame when it is in none.
    static MainFrame *of(const QWidget *widget);
    // The frame for notices raised outside any screen: the first frame made, unless set.
    static MainFrame *root();
    static void setRoot(MainFrame *frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutLayers();

    QWidget *m_bannerSlot = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_activity = nullptr;
    Navigator *m_navigator = nullptr;
    DialogLayer *m_dialogs = nullptr;
    NoticeBar *m_notices = nullptr;
    QWidget *m_lock = nullptr;
};

} // namespace Core::Ui
