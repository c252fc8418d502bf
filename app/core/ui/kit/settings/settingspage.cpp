/*
 * Announces a change of the flag only when it really flips.
 */
#include "core/ui/kit/settings/settingspage.h"

namespace Core::Ui {

void SettingsPage::setHasChanges(bool changes)
{
    if (changes == m_changes)
        return;
    m_changes = changes;
    emit changesChanged(changes);
}

} // namespace Core::Ui
