/*
 * Derives what the home shell displays from the session: the tabs, the title, the navigation style
 * and the pending-sales chip. These functions keep no state, so the shell can call them at every
 * redraw and pass its current index through clampTabIndex() after rebuilding the list.
 * applyInactivityTimeout() is the exception, as it changes the lock.
 */
#include "core/session/hometabs.h"

#include "core/session/businesssession.h"
#include "core/session/inactivitylock.h"

#include <algorithm>

namespace Core {

using namespace Qt::StringLiterals;

// A "cajero" without the agenda module gets five tabs, an "admin" with it all nine. Positions
// shift with role and modules, so identify a tab by its key; only the sale tab has a fixed index.
QList<HomeTab> homeTabs(const BusinessSession &session)
{
    const bool manager = isManagerOrAdmin(session);
    QList<HomeTab> tabs;
    tabs.append({HomeTabKey::Sale, u"Vender"_s, u"point_of_sale"_s});
    if (isModuleOn(session, "agenda"))
        tabs.append({HomeTabKey::Agenda, u"Agenda"_s, u"calendar_month"_s});
    tabs.append({HomeTabKey::Catalog, u"Catálogo"_s, u"inventory_2"_s});
    if (manager)
        tabs.append({HomeTabKey::Equipment, u"Inventario"_s, u"chair"_s});
    tabs.append({HomeTabKey::Customers, u"Clientes"_s, u"people"_s});
    tabs.append({HomeTabKey::Register, u"Caja"_s, u"account_balance_wallet"_s});
    if (manager)
        tabs.append({HomeTabKey::Reports, u"Reportes"_s, u"insights"_s});
    tabs.append({HomeTabKey::Quotations, u"Cotizaciones"_s, u"request_quote"_s});
    if (isMasterAccount(session))
        tabs.append({HomeTabKey::Settings, u"Ajustes"_s, u"settings"_s});
    return tabs;
}

int clampTabIndex(int current, qsizetype tabCount)
{
    // With no tabs the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (tabCount <= 0)
        return 0;
    // Index 8 with 7 tabs left becomes 6.
    return int(std::clamp<qsizetype>(current, 0, tabCount - 1));
}

HomeNavigation homeNavigationFor(QSize logicalWindowSize)
{
    const bool wide = logicalWindowSize.width() >= 720 && logicalWindowSize.height() >= 600;
    return wide ? HomeNavigation::Rail : HomeNavigation::Drawer;
}

QString homeTitle(const BusinessSession &session, const QString &tabLabel,
                  HomeNavigation navigation)
{
    if (navigation == HomeNavigation::Drawer)
        return tabLabel;
    return businessName(session) + u" · "_s + tabLabel;
}

std::optional<QString> pendingSalesChipText(int pendingCount)
{
    if (pendingCount < 1)
        return std::nullopt;
    return QString::number(pendingCount) + u" sin sincronizar"_s;
}

QString changeBusinessLabel()
{
    return u"Cambiar de negocio"_s;
}

QString changeBusinessIcon()
{
    return u"swap_horiz"_s;
}

void applyInactivityTimeout(InactivityLock &lock, const BusinessSession &session)
{
    // The iterator below points into this copy, so it has to stay alive until the lock has read
    // the value.
    const Json document = businessConfiguration(session);
    const auto value = document.find("bloqueo_inactividad_min");
    if (value != document.end())
        lock.setTimeoutFromSetting(*value);
}

} // namespace Core
