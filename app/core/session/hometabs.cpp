#include "core/session/hometabs.h"

#include "core/session/businesssession.h"
#include "core/session/inactivitylock.h"

#include <algorithm>

namespace Core {

using namespace Qt::StringLiterals;

bool showsTab(const HomeTabDefinition &definition, const BusinessSession &session)
{
    if (!definition.module.isEmpty() && !isModuleOn(session, definition.module.toStdString()))
        return false;
    switch (definition.shownTo) {
    case TabRole::Everyone:
        return true;
    case TabRole::ManagerOrAdmin:
        return isManagerOrAdmin(session);
    case TabRole::MasterAccount:
        return isMasterAccount(session);
    }
    return false;
}

QList<HomeTab> homeTabs(QList<HomeTabDefinition> definitions, const BusinessSession &session)
{
    std::stable_sort(definitions.begin(), definitions.end(),
                     [](const HomeTabDefinition &a, const HomeTabDefinition &b) {
                         return a.position < b.position;
                     });
    QList<HomeTab> tabs;
    for (const HomeTabDefinition &definition : std::as_const(definitions))
        if (showsTab(definition, session))
            tabs.append(definition.tab);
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
