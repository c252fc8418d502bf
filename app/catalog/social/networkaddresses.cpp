/*
 * Collects the addresses set by the build into one shared constant object, created on first use.
 */
#include "catalog/social/networkaddresses.h"

namespace Catalog {

const NetworkAddresses &networkAddresses()
{
    // Values are matched to fields by position, so this order must follow the struct. All fields
    // are `QString`, and a swapped pair would still compile.
    static const NetworkAddresses addresses{
        QStringLiteral(VENDALIA_WHATSAPP_SEND_URL),   QStringLiteral(VENDALIA_WHATSAPP_CHAT_URL),
        QStringLiteral(VENDALIA_WHATSAPP_SHORT_HOST), QStringLiteral(VENDALIA_FACEBOOK_APP_URL),
        QStringLiteral(VENDALIA_FACEBOOK_BASE_URL),   QStringLiteral(VENDALIA_FACEBOOK_DOMAIN),
        QStringLiteral(VENDALIA_INSTAGRAM_APP_URL),   QStringLiteral(VENDALIA_INSTAGRAM_BASE_URL),
        QStringLiteral(VENDALIA_INSTAGRAM_DOMAIN),
    };
    return addresses;
}

} // namespace Catalog
