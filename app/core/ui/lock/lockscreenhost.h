#pragma once

#include "core/ui/lock/pinlockscreen.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Core {
class BackendPinAdapter;
}

namespace Core::Ui {

struct AppContext;
class MainFrame;

// Feeds every interaction inside `frame`'s page area (pointer presses, wheel and scroll, key
// events; not pointer moves) to the inactivity lock, and shows the register PIN lock screen in the
// frame's lock layer while the lock is enabled and locked: over the pages and any open dialog,
// never over the update banner. Signing out while locked takes the lock screen away at once. Call
// once per frame, after the store is loaded.
void installInactivityLock(AppContext &app, MainFrame *frame);

// The lock layer's content: builds a fresh PinLockScreen each time the lock shows and drops it when
// the lock is released or switched off. While it is shown, Tab stays inside it and no shortcut of
// the pages underneath fires.
class LockScreenHost final : public QWidget
{
    Q_OBJECT
public:
    LockScreenHost(AppContext &app, MainFrame *frame);
    ~LockScreenHost() override;

    // The lock screen while shown.
    PinLockScreen *screen() const { return m_screen; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void lockChanged();
    void showLockScreen();
    void removeLockScreen();
    void switchUser();
    bool outsideLock(QObject *receiver) const;

    AppContext &m_app;
    QPointer<MainFrame> m_frame;
    std::unique_ptr<Core::BackendPinAdapter> m_pins;
    QPointer<PinLockScreen> m_screen;
    QPointer<QWidget> m_focusBefore;
};

} // namespace Core::Ui
