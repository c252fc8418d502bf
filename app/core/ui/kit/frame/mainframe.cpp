/*
 * Stacks a window's layers by hand: a column layout holds the banner slot and the body, while
 * pages, dialogs, notices and lock are children of the body with no layout arranging them. An
 * event filter on the body therefore sizes and raises them again when it is resized or shown.
 * Callers find their frame by walking up from a widget, with one shared root frame as the
 * fallback.
 */
#include "core/ui/kit/frame/mainframe.h"

#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/noticebar.h"

#include <QEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

// The QPointer clears itself when its frame is destroyed; root() is then null until another frame
// is constructed or set.
static QPointer<MainFrame> &rootFrame()
{
    static QPointer<MainFrame> frame;
    return frame;
}

MainFrame::MainFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"mainFrame"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bannerSlot = new QWidget(this);
    m_bannerSlot->setObjectName(u"updateBannerSlot"_s);
    auto *bannerLayout = new QVBoxLayout(m_bannerSlot);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bannerSlot);

    m_body = new QWidget(this);
    m_body->setObjectName(u"mainFrameBody"_s);
    m_body->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(m_body, 1);
    m_body->installEventFilter(this);

    m_activity = new QWidget(m_body);
    m_activity->setObjectName(u"activityWatcher"_s);
    auto *activityLayout = new QVBoxLayout(m_activity);
    activityLayout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(m_activity);
    activityLayout->addWidget(m_navigator);

    m_dialogs = new DialogLayer(m_body);
    m_notices = new NoticeBar(m_body);
    m_lock = new QWidget(m_body);
    m_lock->setObjectName(u"lockLayer"_s);
    m_lock->setAttribute(Qt::WA_StyledBackground);
    auto *lockLayout = new QVBoxLayout(m_lock);
    lockLayout->setContentsMargins(0, 0, 0, 0);
    m_lock->hide();

    // Closing every page closes every dialog first (sign-out).
    connect(m_navigator, &Navigator::aboutToPopToFirst, m_dialogs, &DialogLayer::closeAll);

    if (!rootFrame())
        rootFrame() = this;
}

// Left to the base destructor, the navigator's side of the body would go first, as it is created
// first and not raised.
MainFrame::~MainFrame()
{
    // The dialogs go before the pages, so their awaits resolve before the pages' ones.
    delete m_dialogs;
    m_dialogs = nullptr;
}

Navigator *MainFrame::navigator() const
{
    return m_navigator;
}
DialogLayer *MainFrame::dialogs() const
{
    return m_dialogs;
}
NoticeBar *MainFrame::notices() const
{
    return m_notices;
}
QWidget *MainFrame::updateBannerSlot() const
{
    return m_bannerSlot;
}
QWidget *MainFrame::activityWatcher() const
{
    return m_activity;
}
QWidget *MainFrame::lockLayer() const
{
    return m_lock;
}

// Null just empties the slot. The old banner is deleted before the new one is added, so `banner`
// must not be the widget already there.
void MainFrame::setUpdateBanner(QWidget *banner)
{
    auto *layout = static_cast<QVBoxLayout *>(m_bannerSlot->layout());
    // takeAt() hands over the layout item, and deleting an item leaves its widget alive, so both
    // are deleted.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (banner)
        layout->addWidget(banner);
}

void MainFrame::setLockWidget(QWidget *lock)
{
    auto *layout = static_cast<QVBoxLayout *>(m_lock->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (lock)
        layout->addWidget(lock);
}

// Showing comes before the focus change because a hidden widget cannot take the focus at once.
// With the focus here, typing no longer reaches a field under the lock.
void MainFrame::setLockShown(bool shown)
{
    m_lock->setVisible(shown);
    if (shown) {
        m_lock->raise();
        m_lock->setFocus(Qt::OtherFocusReason);
    }
}

bool MainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        layoutLayers();
    return QWidget::eventFilter(watched, event);
}

// Each raise() puts its layer above all the others, so the order of the calls is the stacking
// order: the lock goes last to end on top, and the pages stay at the bottom.
void MainFrame::layoutLayers()
{
    const QRect area = m_body->rect();
    m_activity->setGeometry(area);
    m_dialogs->setGeometry(area);
    m_lock->setGeometry(area);
    if (m_notices->isShowing())
        m_notices->placeIn(area);
    m_dialogs->raise();
    m_notices->raise();
    m_lock->raise();
}

// A frame passed in counts as its own. The result is null when the walk finds none and there is no
// root, so callers check it.
MainFrame *MainFrame::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<const MainFrame *>(w))
            return const_cast<MainFrame *>(frame);
    }
    return root();
}

MainFrame *MainFrame::root()
{
    return rootFrame();
}

void MainFrame::setRoot(MainFrame *frame)
{
    rootFrame() = frame;
}

} // namespace Core::Ui
