#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace Core {

class BusinessSession;
class InactivityLock;

// One tab of the home shell: its key (stable, named by the module that registers it: "sale",
// "agenda"), its label and the name of its icon in the shell's icon set.
struct HomeTab
{
    QString key;
    QString label;
    QString icon;

    friend bool operator==(const HomeTab &, const HomeTab &) = default;
};

// Who sees a tab by role.
enum class TabRole { Everyone, ManagerOrAdmin, MasterAccount };

// A tab as its module declares it: where it goes among the others (lowest first), the role that
// sees it and, when named, the business module that must be on for it to show.
struct HomeTabDefinition
{
    HomeTabDefinition(HomeTab tab, int position, TabRole shownTo = TabRole::Everyone,
                      QString module = {})
        : tab(std::move(tab)), position(position), shownTo(shownTo), module(std::move(module))
    {
    }

    HomeTab tab;
    int position;
    TabRole shownTo;
    QString module;
};

// "Vender" is always first.
inline constexpr int SaleTabIndex = 0;

// Whether the session's role and modules show the tab.
bool showsTab(const HomeTabDefinition &definition, const BusinessSession &session);

// The tabs the session's role and modules show, in the shell's order (by position; definitions of
// the same position keep the order they came in). Rebuilt from the session at every redraw, so a
// module switched in the business settings adds or removes its tab.
QList<HomeTab> homeTabs(QList<HomeTabDefinition> definitions, const BusinessSession &session);

// The current tab keeps its index when the list changes; when the list became shorter than that
// index (a module switched off while one of the last tabs is shown) the last tab is shown instead.
int clampTabIndex(int current, qsizetype tabCount);

// A side rail on windows at least 720 × 600 logical pixels, a drawer below either.
enum class HomeNavigation { Rail, Drawer };
HomeNavigation homeNavigationFor(QSize logicalWindowSize);

// The title: business name, " · " and the tab's label with the rail; the label alone with the
// drawer.
QString homeTitle(const BusinessSession &session, const QString &tabLabel,
                  HomeNavigation navigation);

// The chip of sales waiting in the offline queue ("3 sin sincronizar"); nothing while none waits.
std::optional<QString> pendingSalesChipText(int pendingCount);

// The drawer's extra destination and its icon.
QString changeBusinessLabel();
QString changeBusinessIcon();

// When the shell opens: the business's `bloqueo_inactividad_min` sets the lock's time-out; a
// business without it keeps the time-out an earlier one set.
void applyInactivityTimeout(InactivityLock &lock, const BusinessSession &session);

} // namespace Core
