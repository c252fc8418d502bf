#pragma once

#include "core/session/businesssession.h"
#include "core/session/hometabs.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace Core::Ui {

class NavigationDrawer;
class NavigationRail;
class PendingSalesChip;

// The page of one opened business: what its tabs share, the tabs chosen by role and modules (a side
// rail on large windows, a drawer on small ones), the count of sales waiting in the offline queue
// and the periodic delivery of that queue. It stays until the user changes business or signs out.
class HomeShell final : public QWidget
{
    Q_OBJECT
public:
    // How often the offline queue is delivered while the shell is open.
    static constexpr std::chrono::seconds DeliveryInterval{30};

    // Opening applies the business's inactivity-lock time-out, starts one delivery of the offline
    // queue and the periodic ones.
    HomeShell(AppContext &app, SharedBusinessSession session, QWidget *parent = nullptr);
    ~HomeShell() override;

    const SharedBusinessSession &session() const { return m_session; }
    // What the tabs share (the register's sale in progress): one per opened business, kept while
    // the shell is open.
    TabContext &tabContext() { return m_tabContext; }

    // As last drawn.
    const QList<Core::HomeTab> &tabs() const { return m_tabs; }
    int currentIndex() const { return m_current; }
    Core::HomeNavigation navigation() const { return m_navigation; }
    int pendingCount() const { return m_pending; }
    QString title() const;
    // The current tab's screen (its own, or the empty state while the tab has none).
    QWidget *currentScreen() const { return m_screen; }
    bool drawerOpen() const;

    // Makes `index` the current tab; its screen is built afresh, the previous one is discarded.
    void selectTab(int index);
    // Selects "Vender".
    void showSaleTab();
    // Reads the tab list from the session again and lays the shell out for the window's size. A tab
    // list grown shorter than the current index shows the last tab.
    void redraw();
    // Reads how many sales wait in the offline queue and redraws.
    void refreshPendingCount();
    // One delivery of the offline queue (none while another is under way), then the count is read
    // again. Safe to let run past the shell's closing.
    QCoro::Task<> deliverOfflineQueue();
    // Pops the shell, back to the businesses screen.
    void changeBusiness();
    void openDrawer();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    HomeShellActions actions();
    void showScreenFor(const Core::HomeTab &tab);
    void leadingClicked();
    void updateIcons();
    // After the first frame: where the settings' first-run question about payment methods plugs in.
    void promptPaymentMethodsOnFirstRun();

    AppContext &m_app;
    SharedBusinessSession m_session;
    TabContext m_tabContext;
    QList<Core::HomeTab> m_tabs;
    int m_current = Core::SaleTabIndex;
    int m_pending = 0;
    Core::HomeNavigation m_navigation = Core::HomeNavigation::Rail;
    std::optional<QString> m_screenKey;
    QPointer<QWidget> m_screen;
    ScreenFlow m_delivering{this};
    bool m_firstShown = false;
    QTimer m_deliveryTimer;

    QWidget *m_titleBar = nullptr;
    QToolButton *m_leading = nullptr;
    QLabel *m_title = nullptr;
    PendingSalesChip *m_chip = nullptr;
    NavigationRail *m_rail = nullptr;
    QWidget *m_railArea = nullptr; // the rail's scroll area
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    NavigationDrawer *m_drawer = nullptr;
};

} // namespace Core::Ui
