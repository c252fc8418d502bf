#include "core/ui/lock/lockscreenhost.h"

#include "core/backend/backend.h"
#include "core/errors/translate.h"
#include "core/session/activityfilter.h"
#include "core/session/inactivitylock.h"
#include "core/session/pinbackendadapter.h"
#include "core/session/pinunlock.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/lock/pinlockscreen.h"

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

bool isWithin(const QWidget *widget, const QWidget *area)
{
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

// The page area of a frame: the activity watcher's parent holds the pages, the dialogs, the notices
// and the lock layer, and not the update banner.
QWidget *pageArea(const MainFrame *frame)
{
    return frame->activityWatcher()->parentWidget();
}

QCoro::Task<> signOutOf(Backend::BackendClient &backend)
{
    try {
        auto signOut = backend.auth().signOut();
        co_await signOut;
    } catch (const std::exception &failure) {
        qWarning("Sign-out from the lock screen failed: %s", failure.what());
    }
}

} // namespace

void installInactivityLock(AppContext &app, MainFrame *frame)
{
    if (!frame)
        return;
    QPointer<MainFrame> guard(frame);
    auto inArea = [guard](QObject *receiver) {
        const auto *widget = qobject_cast<const QWidget *>(receiver);
        return guard && isWithin(widget, pageArea(guard));
    };
    // On the application, so presses over dialogs and overlays count too; it goes with the frame.
    auto *filter = new Core::ActivityFilter(app.inactivityLock, inArea, frame);
    qApp->installEventFilter(filter);
    frame->setLockWidget(new LockScreenHost(app, frame));
}

LockScreenHost::LockScreenHost(AppContext &app, MainFrame *frame)
    : m_app(app), m_frame(frame), m_pins(std::make_unique<Core::BackendPinAdapter>(app.backend))
{
    setObjectName(u"lockScreenHost"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_app.inactivityLock, &Core::InactivityLock::changed, this,
            &LockScreenHost::lockChanged);
    // A sign-out from anywhere (the lock's own "Cambiar de usuario", or the service ending the
    // session) switches the lock off, so its screen never outlives the session.
    connect(&m_app.backend.auth(), &Backend::AuthClient::changed, this,
            [this](const Backend::AuthChange &change) {
                if (change.event == Backend::AuthEvent::SignedOut)
                    m_app.inactivityLock.setEnabled(false);
            });
    qApp->installEventFilter(this);
    lockChanged();
}

LockScreenHost::~LockScreenHost() = default;

void LockScreenHost::lockChanged()
{
    if (m_app.inactivityLock.lockScreenDue())
        showLockScreen();
    else
        removeLockScreen();
}

void LockScreenHost::showLockScreen()
{
    if (m_screen || !m_frame)
        return;
    QWidget *focused = QApplication::focusWidget();
    m_focusBefore =
        isWithin(focused, pageArea(m_frame)) && !isWithin(focused, this) ? focused : nullptr;

    const std::optional<Backend::AuthUser> user = m_app.backend.auth().currentUser();
    const QString userId = user ? user->id : QString();
    const QString email = user ? user->email : QString();
    auto unlock = Core::PinUnlock::create(*m_pins, m_app.store, m_app.inactivityLock, userId,
                                          &Core::translateBackendError);
    QPointer<LockScreenHost> self(this);
    m_screen = new PinLockScreen(
        std::move(unlock), email,
        [self] {
            if (self)
                self->switchUser();
        },
        this);
    layout()->addWidget(m_screen);
    m_frame->setLockShown(true);
    m_screen->show();
}

void LockScreenHost::removeLockScreen()
{
    if (m_frame && m_frame->lockLayer()->isVisible())
        m_frame->setLockShown(false);
    if (PinLockScreen *screen = m_screen) {
        // Its own handlers may be on the stack (an unlock resumes inside it): delete it later.
        m_screen = nullptr;
        markClosed(screen);
        layout()->removeWidget(screen);
        screen->hide();
        screen->deleteLater();
        if (QWidget *before = m_focusBefore; before && before->isVisible())
            before->setFocus(Qt::OtherFocusReason);
        m_focusBefore = nullptr;
    }
}

void LockScreenHost::switchUser()
{
    signOutOf(m_app.backend);
}

bool LockScreenHost::outsideLock(QObject *receiver) const
{
    if (!m_frame)
        return false;
    const QWidget *area = pageArea(m_frame);
    if (auto *shortcut = qobject_cast<QShortcut *>(receiver)) {
        const auto *owner = qobject_cast<const QWidget *>(shortcut->parent());
        return isWithin(owner, area) && !isWithin(owner, this);
    }
    if (auto *action = qobject_cast<QAction *>(receiver)) {
        const QList<QObject *> owners = action->associatedObjects();
        for (const QObject *owner : owners) {
            const auto *widget = qobject_cast<const QWidget *>(owner);
            if (widget && widget->window() == window() && !isWithin(widget, this))
                return true;
        }
    }
    return false;
}

bool LockScreenHost::eventFilter(QObject *watched, QEvent *event)
{
    // While locked, the pages' keyboard shortcuts stay silent: nothing underneath may act.
    if (event->type() == QEvent::Shortcut && m_screen && outsideLock(watched))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool LockScreenHost::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go round the lock screen's own controls only.
    QWidget *start = QApplication::focusWidget();
    if (!isWithin(start, this))
        start = this;
    QWidget *w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != this && isWithin(w, this) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    return true;
}

} // namespace Core::Ui
