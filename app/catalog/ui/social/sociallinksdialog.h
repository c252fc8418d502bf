#pragma once

#include "catalog/social/socialnetworks.h"
#include "core/session/businesssession.h"

#include <QCoroTask>

class QWidget;

namespace Catalog {
class SocialLinksStore;
}

namespace Catalog::Ui {

// "Redes sociales": edits the business's links kept on this device and saves them on "Guardar".
// Completes when the dialog closed and, after a save, the links are on disk.
QCoro::Task<> editSocialLinks(QWidget *context, SocialLinksStore &links,
                              Core::SharedBusinessSession session);

} // namespace Catalog::Ui
