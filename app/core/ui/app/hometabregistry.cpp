#include "core/ui/app/hometabregistry.h"

#include "core/errors/check.h"

namespace Core::Ui {

void HomeTabRegistry::add(HomeTabDefinition definition, TabScreenFactory screen)
{
    APP_CHECK(!contains(definition.tab.key), return );
    m_entries.append({std::move(definition), std::move(screen)});
}

QList<HomeTab> HomeTabRegistry::tabsFor(const BusinessSession &session) const
{
    QList<HomeTabDefinition> definitions;
    for (const Entry &entry : m_entries)
        definitions.append(entry.definition);
    return homeTabs(std::move(definitions), session);
}

const HomeTabRegistry::Entry *HomeTabRegistry::find(const QString &key) const
{
    for (const Entry &entry : m_entries)
        if (entry.definition.tab.key == key)
            return &entry;
    return nullptr;
}

const TabScreenFactory *HomeTabRegistry::screenFor(const QString &key) const
{
    const Entry *entry = find(key);
    return entry && entry->screen ? &entry->screen : nullptr;
}

bool HomeTabRegistry::contains(const QString &key) const
{
    return find(key) != nullptr;
}

void HomeTabRegistry::setScreen(const QString &key, TabScreenFactory screen)
{
    for (Entry &entry : m_entries)
        if (entry.definition.tab.key == key)
            entry.screen = std::move(screen);
}

} // namespace Core::Ui
