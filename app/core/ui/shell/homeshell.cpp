/*
 * Shows one business's home page: a title bar, a navigation rail or drawer, and one tab screen at
 * a time. Tab choices, count refreshes, the first show and resizes that change the navigation kind
 * all pass through redraw(), which reads the tabs again, brings the widgets into line and replaces
 * the screen only when its tab key differs. A timer delivers the offline queue, and each finished
 * run refreshes the pending count and so redraws. openHomeShell() is the entry that pushes the
 * page onto a navigator.
 */
#include "core/ui/shell/homeshell.h"

#include "core/session/inactivitylock.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/shell/homeshellservices.h"
#include "core/ui/shell/navigationdrawer.h"
#include "core/ui/shell/navigationrail.h"
#include "core/ui/shell/pendingsaleschip.h"
#include "core/ui/shell/tabemptystate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// The title bar's own background, so the title stays readable over any tab screen.
class TitleBar final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The colour is looked up at each paint, so the update() that follows a scheme change is
    // enough to recolour the bar.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), currentScheme().surface);
    }
};

} // namespace

// `session` must not be null, as it is dereferenced here and in every redraw; openHomeShell()
// checks it first. All widgets are built before the first redraw(), which writes to the title,
// rail, drawer and chip without null checks.
HomeShell::HomeShell(AppContext &app, SharedBusinessSession session, QWidget *parent)
    : QWidget(parent), m_app(app), m_session(std::move(session))
{
    setObjectName(u"homeShell"_s);
    setAttribute(Qt::WA_StyledBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new TitleBar(this);
    m_titleBar->setObjectName(u"homeTitleBar"_s);
    m_titleBar->setFixedHeight(64);
    auto *bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(4);
    m_leading = new QToolButton(m_titleBar);
    m_leading->setObjectName(u"homeLeadingButton"_s);
    m_leading->setFixedSize(48, 48);
    m_leading->setIconSize(QSize(24, 24));
    m_leading->setCursor(Qt::PointingHandCursor);
    connect(m_leading, &QToolButton::clicked, this, &HomeShell::leadingClicked);
    bar->addWidget(m_leading);
    m_title = new QLabel(m_titleBar);
    m_title->setObjectName(u"homeTitle"_s);
    setTextRole(m_title, TextRole::Title);
    m_title->setContentsMargins(4, 0, 0, 0);
    m_title->setMinimumWidth(40);
    // Ignored drops the text's own width from the layout, so a long title is cut short instead of
    // forcing the window wider.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_title, 1);
    m_chip = new PendingSalesChip(m_titleBar);
    m_chip->hide();
    bar->addWidget(m_chip);
    bar->addSpacing(8);
    column->addWidget(m_titleBar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_rail = new NavigationRail;
    connect(m_rail, &NavigationRail::tabChosen, this, &HomeShell::selectTab);
    // Nine destinations need about 600 pixels; a shorter window scrolls the rail, not the page.
    auto *railScroll = new QScrollArea;
    railScroll->setObjectName(u"navigationRailScroll"_s);
    railScroll->setWidget(m_rail);
    railScroll->setWidgetResizable(true);
    railScroll->setFrameShape(QFrame::NoFrame);
    railScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    railScroll->setFixedWidth(m_rail->width());
    m_railArea = railScroll;
    body->addWidget(railScroll);
    m_content = new QWidget;
    m_content->setObjectName(u"homeTabArea"_s);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_content, 1);
    column->addLayout(body, 1);

    // The drawer is in no layout, so it can lie over the whole page; resizeEvent() gives it its
    // size.
    m_drawer = new NavigationDrawer(this);
    connect(m_drawer, &NavigationDrawer::tabChosen, this, &HomeShell::selectTab);
    connect(m_drawer, &NavigationDrawer::changeBusinessChosen, this, &HomeShell::changeBusiness);

    connect(themeNotifier(), &ThemeNotifier::schemeChanged, this, [this] { update(); });

    // Opening: the business's lock time-out, one delivery now and then one every 30 seconds.
    Core::applyInactivityTimeout(m_app.inactivityLock, *m_session);
    const auto &countQueued = m_app.lent.obtain<HomeShellServices>().pendingOfflineSales;
    m_pending = countQueued ? countQueued() : pendingOfflineSaleCount(m_app.store);
    redraw();
    m_deliveryTimer.setObjectName(u"deliveryTimer"_s);
    m_deliveryTimer.setInterval(DeliveryInterval);
    connect(&m_deliveryTimer, &QTimer::timeout, this, [this] { deliverOfflineQueue(); });
    // A QCoro task starts running at the call, so with nothing to wait for it can get as far as
    // refreshPendingCount() while still inside this constructor. That is why it comes after the
    // widgets and the first redraw().
    deliverOfflineQueue();
    m_deliveryTimer.start();
}

HomeShell::~HomeShell() = default;

QString HomeShell::title() const
{
    return m_title->text();
}

bool HomeShell::drawerOpen() const
{
    return m_drawer->isVisible();
}

// The callbacks hold a QPointer, so a screen or a late answer may keep them longer than the shell
// lives; they then do nothing.
HomeShellActions HomeShell::actions()
{
    QPointer<HomeShell> self(this);
    HomeShellActions a;
    // Queued: the caller is usually a widget of the tab that switching discards.
    a.showSaleTab = [self] {
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->showSaleTab();
            },
            Qt::QueuedConnection);
    };
    a.refreshPendingSales = [self] {
        if (self)
            self->refreshPendingCount();
    };
    return a;
}

void HomeShell::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // Choosing the tab already shown keeps its screen and whatever the user has entered there.
    if (index == m_current && m_screen)
        return;
    m_current = index;
    m_screenKey.reset(); // a new screen even when the same kind of tab sits at the index
    redraw();
}

void HomeShell::showSaleTab()
{
    selectTab(Core::SaleTabIndex);
}

void HomeShell::redraw()
{
    // The list is read afresh and may be shorter than last time, so the index is clamped before it
    // is used to pick a tab.
    m_tabs = m_app.tabs.tabsFor(*m_session);
    m_current = Core::clampTabIndex(m_current, m_tabs.size());
    const QWidget *win = window();
    // The window's size decides, not the shell's, unless the shell is itself the window.
    // resizeEvent() makes the same test, and the two must stay alike or a resize could redraw
    // needlessly or miss a change.
    m_navigation = Core::homeNavigationFor(win && win != this ? win->size() : size());
    // A run without registered tabs (none of the modules wired) shows the bare frame.
    const Core::HomeTab tab = m_tabs.isEmpty() ? Core::HomeTab{} : m_tabs.at(m_current);
    const bool rail = m_navigation == Core::HomeNavigation::Rail;

    m_title->setText(Core::homeTitle(*m_session, tab.label, m_navigation));
    m_leading->setToolTip(rail ? u"Volver a mis negocios"_s : u"Abrir menú"_s);
    m_leading->setAccessibleName(m_leading->toolTip());
    updateIcons();

    m_railArea->setVisible(rail);
    m_rail->setTabs(m_tabs, m_current);
    m_drawer->setContent(Core::businessName(*m_session), m_tabs, m_current);
    // With the rail showing, the leading button goes back instead of opening the menu, so an open
    // drawer must not stay over the page.
    if (rail && m_drawer->isVisible())
        m_drawer->close();

    if (const std::optional<QString> chip = Core::pendingSalesChipText(m_pending)) {
        m_chip->setText(*chip);
        m_chip->show();
    } else {
        m_chip->hide();
    }

    // The key is compared, not the index. With index 1 in tabs A, B, C, losing A puts C at index
    // 1, and B's screen is replaced although the index stayed the same. A plain count refresh
    // finds the same key and leaves the screen alone.
    if (!m_tabs.isEmpty() && (!m_screen || m_screenKey != tab.key))
        showScreenFor(tab);
}

void HomeShell::showScreenFor(const Core::HomeTab &tab)
{
    if (QWidget *old = m_screen) {
        // Late answers of the old screen see it as closed; it goes once its own handlers returned.
        markClosed(old);
        m_contentLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    QWidget *screen = nullptr;
    if (const TabScreenFactory *factory = m_app.tabs.screenFor(tab.key))
        screen = (*factory)(m_session, m_tabContext, actions());
    // Reached both when no factory is registered for the key and when the factory returns null.
    if (!screen)
        screen = makeTabEmptyState(tab);
    m_screen = screen;
    // Noted for the empty state too, so later redraws do not rebuild it each time.
    m_screenKey = tab.key;
    m_contentLayout->addWidget(screen);
    screen->show();
}

void HomeShell::refreshPendingCount()
{
    const auto &countQueued = m_app.lent.obtain<HomeShellServices>().pendingOfflineSales;
    m_pending = countQueued ? countQueued() : pendingOfflineSaleCount(m_app.store);
    redraw();
}

QCoro::Task<> HomeShell::deliverOfflineQueue()
{
    // One delivery at a time: a timer tick during a slow run is dropped, not queued, and a later
    // tick tries again.
    if (m_delivering.running())
        co_return;
    // A copy: the delivery's coroutine state lives in it until the run ends.
    const std::function<QCoro::Task<>(QWidget *)> deliver =
        m_app.lent.obtain<HomeShellServices>().deliverOfflineQueue;
    FlowRun flow = m_delivering.start();
    if (deliver) {
        // A failure is only logged, so the run is still finished and the count still read again;
        // an escaping exception would skip both.
        try {
            auto run = deliver(this);
            co_await run;
        } catch (const std::exception &failure) {
            qWarning("Offline queue delivery failed: %s", failure.what());
        } catch (...) {
            qWarning("Offline queue delivery failed");
        }
    }
    flow.finish();
    // The shell may have been destroyed during the wait. alive() is therefore asked first, and
    // `this` is used only once it says yes.
    if (!flow.alive() || isMarkedClosed(this))
        co_return; // closed meanwhile: the count is read by the next shell
    refreshPendingCount();
}

void HomeShell::changeBusiness()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popTo(this);
}

void HomeShell::openDrawer()
{
    // Ignored in rail mode, which keeps the rail and the drawer from showing together.
    if (m_navigation == Core::HomeNavigation::Drawer)
        m_drawer->open();
}

void HomeShell::leadingClicked()
{
    if (m_navigation == Core::HomeNavigation::Rail)
        changeBusiness();
    else
        openDrawer();
}

void HomeShell::updateIcons()
{
    // The same test as in leadingClicked(), so the picture always matches what the button does.
    const bool rail = m_navigation == Core::HomeNavigation::Rail;
    m_leading->setIcon(icon(rail ? Icon::ArrowBack : Icon::Menu, &ColorScheme::onSurface));
    m_leading->setProperty("iconName", rail ? u"arrow_back"_s : u"menu"_s);
}

void HomeShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_drawer->setGeometry(rect());
    const QWidget *win = window();
    // Redraws only when the size crosses into the other navigation kind, not at every step of a
    // drag.
    if (Core::homeNavigationFor(win && win != this ? win->size() : size()) != m_navigation)
        redraw();
}

void HomeShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstShown)
        return;
    // Later shows, such as a return to this page, neither redraw nor prompt again. The first one
    // redraws because the constructor may have run before the shell had its final window.
    m_firstShown = true;
    redraw();
    // The zero timer lets the current event finish first, and with `this` as its context the call
    // is dropped if the shell is gone by then.
    QTimer::singleShot(0, this, &HomeShell::promptPaymentMethodsOnFirstRun);
}

void HomeShell::promptPaymentMethodsOnFirstRun()
{
    // Managers and the master account of a business without stored payment methods are asked to
    // choose them once the shell is drawn.
    const auto &prompt = m_app.lent.obtain<HomeShellServices>().promptPaymentMethods;
    if (prompt)
        prompt(this, m_session); // runs on; it guards the shell itself
}

QCoro::Task<> openHomeShell(AppContext &app, SharedBusinessSession session, QWidget *context)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        // A context outside any navigator page can still lead to the navigator through its main
        // frame.
        if (MainFrame *frame = MainFrame::of(context))
            navigator = frame->navigator();
    }
    if (!navigator || !session)
        co_return;
    auto shown = navigator->push(new HomeShell(app, std::move(session)));
    co_await shown;
}

} // namespace Core::Ui
