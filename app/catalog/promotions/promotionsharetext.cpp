/*
 * Composes the announcement of a promotion and picks a picture to go with it. Both functions work
 * only on what they are passed, so the caller supplies the WhatsApp number and the photo map.
 */
#include "catalog/promotions/promotionsharetext.h"

#include "catalog/social/socialnetworks.h"
#include "sale/promotions/promotiontexts.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace Catalog {

QString promotionShareText(const Sale::PromotionRecord &promotion, const QString &whatsapp,
                           const NetworkAddresses &addresses)
{
    QString text =
        u"¡Promoción! "_s + promotion.name() + u": "_s + Sale::describePromotionKind(promotion);
    const QString schedule = Sale::describePromotionSchedule(promotion);
    if (!schedule.isEmpty())
        text += u" ("_s + schedule + u")"_s;
    text += u". Vigencia "_s + Sale::describePromotionValidity(promotion) + u". "_s;
    if (whatsapp.isEmpty())
        return text + u"Te esperamos."_s;
    // The number appears twice: as stored, for people to read, and through `whatsappDigits` for
    // the link, where ten digits gain the prefix 52.
    return text + u"Informes al WhatsApp: "_s + whatsapp + u" ("_s + addresses.whatsappShortHost +
           u"/"_s + whatsappDigits(whatsapp) + u")"_s;
}

QString sharePictureFor(const Sale::PromotionRecord &promotion,
                        const QMap<QString, QString> &photosById)
{
    for (const QString &target : promotion.promotionTargets()) {
        // `value` gives an empty string for an id without an entry, so a target missing from the
        // map and one with an empty path are both passed over.
        const QString photo = photosById.value(target);
        if (!photo.isEmpty())
            return photo;
    }
    return {};
}

} // namespace Catalog
