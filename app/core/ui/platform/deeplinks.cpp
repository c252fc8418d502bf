/*
 * Relays a link through a signal at once, dropping empty ones; nothing is stored.
 */
#include "core/ui/platform/deeplinks.h"

namespace Core::Ui {

void DeepLinks::deliver(const QString &link)
{
    if (!link.isEmpty())
        emit received(link);
}

} // namespace Core::Ui
