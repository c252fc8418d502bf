#pragma once

#include "core/session/businesssession.h"
#include "core/session/hometabs.h"
#include "core/session/objectsbytype.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace Core::Ui {

// What the home shell hands a tab's screen besides the business session.
struct HomeShellActions
{
    // Selects the sale tab ("Vender") and redraws the shell; returns at once.
    std::function<void()> showSaleTab;
    // Refreshes the shell's count of queued sales.
    std::function<void()> refreshPendingSales;
};

// What the tabs of one opened business share, kept by the shell without knowing it (the register's
// cart, which the sale screen and the quotations fill): it lives as long as the shell.
using TabContext = Core::ObjectsByType;

// Builds the screen of one home-shell tab. The shell builds it afresh each time the tab is shown.
using TabScreenFactory = std::function<QWidget *(const SharedBusinessSession &session,
                                                 TabContext &tabs, HomeShellActions actions)>;

// The home shell's tabs as the modules register them: each module adds its own tabs (what they are,
// who sees them and the factory of their screens), so the shell knows none of them.
class HomeTabRegistry
{
public:
    // Adds a tab; a tab without a factory shows its empty state until its screen exists. A key
    // registered twice keeps the first registration.
    void add(HomeTabDefinition definition, TabScreenFactory screen = {});

    // The tabs the session's role and modules show, in the shell's order.
    QList<HomeTab> tabsFor(const BusinessSession &session) const;
    // The factory of the tab's screen, or nullptr while it has none.
    const TabScreenFactory *screenFor(const QString &key) const;
    bool contains(const QString &key) const;
    // Replaces the factory of a registered tab (tests that stand a tab's screen in).
    void setScreen(const QString &key, TabScreenFactory screen);

private:
    struct Entry
    {
        HomeTabDefinition definition;
        TabScreenFactory screen;
    };
    const Entry *find(const QString &key) const;

    QList<Entry> m_entries;
};

} // namespace Core::Ui
