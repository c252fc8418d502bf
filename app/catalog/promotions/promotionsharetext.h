#pragma once

#include "catalog/social/networkaddresses.h"
#include "sale/promotions/promotionrecord.h"

#include <QString>

namespace Catalog {

// The announcement of a promotion: "¡Promoción! Hora feliz: 20% de descuento (solo martes, de 17:00
// a 19:00). Vigencia del 01/06/2025 al 30/06/2025. Te esperamos."; with a WhatsApp number it ends
// with "Informes al WhatsApp: " + the number as stored + its short click-to-chat address.
QString promotionShareText(const Sale::PromotionRecord &promotion, const QString &whatsapp,
                           const NetworkAddresses &addresses = networkAddresses());

// The picture of the card: the local photo of the first target that has one; empty when none has.
QString sharePictureFor(const Sale::PromotionRecord &promotion,
                        const QMap<QString, QString> &photosById);

} // namespace Catalog
