#pragma once

#include "catalog/social/socialnetworks.h"

#include <QString>

#include <QCoroTask>

namespace Core {
class LocalStore;
}

namespace Catalog {

// The social links of each business, kept on this device only under "redes:" + the tenant id.
class SocialLinksStore
{
public:
    explicit SocialLinksStore(Core::LocalStore &store) : m_store(store) {}

    static QString socialLinksKey(const QString &tenantId);

    // The stored map; an empty one when nothing is stored or the stored value is not a JSON object.
    // Entries whose value is not a text are left out (another writer of the key may store others).
    SocialLinks loadSocialLinks(const QString &tenantId) const;
    // Replaces the whole entry; completes when it is on disk.
    QCoro::Task<> saveSocialLinks(QString tenantId, SocialLinks links);

private:
    Core::LocalStore &m_store;
};

// What the social links dialog's three fields save: digits only for WhatsApp (left out when there
// are none), the others trimmed (Instagram without "@"), each left out when empty.
SocialLinks socialLinksFromFields(const QString &whatsapp, const QString &facebook,
                                  const QString &instagram);

// The WhatsApp field's state while typing: no digits is fine (nothing stored), 1 to 9 is an error.
struct WhatsappFieldCheck
{
    bool valid = true;
    QString error; // "Escribe al menos 10 dígitos"
    QString help;  // "Enlace para compartir: …" from 10 digits on
};
WhatsappFieldCheck checkWhatsappField(const QString &typed,
                                      const NetworkAddresses &addresses = networkAddresses());

} // namespace Catalog
