#pragma once

#include "catalog/social/networkaddresses.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace Catalog {

// A business's addresses on the networks ("whatsapp", "facebook", "instagram"); an absent key means
// the network is not configured.
using SocialLinks = QMap<QString, QString>;

// Where a card is published, in the order offered.
enum class SocialNetwork { WhatsApp, WhatsAppBusiness, Facebook, Instagram };

QString networkValue(SocialNetwork network);      // "whatsappBusiness"
QString networkLabel(SocialNetwork network);      // "WhatsApp Business"
QString networkStatusName(SocialNetwork network); // "Estado de WhatsApp Business"

// Only the decimal digits; exactly ten get Mexico's country code 52 in front.
QString whatsappDigits(const QString &phone);

// Both WhatsApp statuses when a number is stored, then Facebook and Instagram when stored.
QList<SocialNetwork> offeredNetworks(const SocialLinks &links);

// Percent-encodes a text placed into an address: letters, digits and - _ . ! ~ * ' ( ) stay, every
// other character is written as its UTF-8 bytes in %XX form.
QString encodeUriComponent(const QString &text);

// True only for a well-formed https address whose host is `domain` or ends in "." + domain.
bool isSecureAddressOn(const QString &address, const QString &domain);

// The application address (none when the network has no usable one) and the web address.
struct ShareLinks
{
    std::optional<QString> app;
    QString web;
};

// The addresses that open `network` at the business's account, carrying the description where the
// network takes one. A stored value becomes part of an address only encoded, or as it is when it is
// already a secure address on the network's own domain.
ShareLinks socialShareLinks(SocialNetwork network, const SocialLinks &links,
                            const QString &description,
                            const NetworkAddresses &addresses = networkAddresses());

// "https://wa.me/" + digits: the click-to-chat address the social links dialog shows as help.
QString whatsappChatAddress(const QString &phone,
                            const NetworkAddresses &addresses = networkAddresses());

} // namespace Catalog
