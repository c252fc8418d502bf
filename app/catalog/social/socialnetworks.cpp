/*
 * Describes the places a card can be published and builds the addresses that lead there.
 * `offeredNetworks` derives the choices from the stored accounts, and `socialShareLinks` turns one
 * choice into an application address and a web address. Both WhatsApp choices use the same stored
 * number and get the same addresses. Stored values and descriptions pass through
 * `encodeUriComponent`, except that a web address accepted by `isSecureAddressOn` is used
 * unchanged. Nothing is kept between calls.
 */
#include "catalog/social/socialnetworks.h"

#include <QUrl>

#include <iterator>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace {

const QString kWhatsapp = u"whatsapp"_s;
const QString kFacebook = u"facebook"_s;
const QString kInstagram = u"instagram"_s;

// Trims on reading, so surrounding spaces neither spoil the address check nor end up encoded in a
// link.
QString stored(const SocialLinks &links, const QString &key)
{
    return links.value(key).trimmed();
}

} // namespace

namespace {

// Each network's stored value, its name and the name of its status or story, in enum order.
struct NetworkTexts
{
    const char16_t *value;
    const char16_t *label;
    const char16_t *statusName;
};
constexpr NetworkTexts kNetworkTexts[] = {
    {u"whatsapp", u"WhatsApp", u"Estado de WhatsApp"},
    {u"whatsappBusiness", u"WhatsApp Business", u"Estado de WhatsApp Business"},
    {u"facebook", u"Facebook", u"Historia de Facebook"},
    {u"instagram", u"Instagram", u"Historia de Instagram"},
};
// `textsOf` uses the enum value as an index, so a missing row must stop the build. Only the number
// of rows is checked; their order has to be kept by hand.
static_assert(std::size(kNetworkTexts) == size_t(SocialNetwork::Instagram) + 1);

const NetworkTexts &textsOf(SocialNetwork network)
{
    return kNetworkTexts[int(network)];
}

} // namespace

QString networkValue(SocialNetwork network)
{
    return QString::fromUtf16(textsOf(network).value);
}

QString networkLabel(SocialNetwork network)
{
    return QString::fromUtf16(textsOf(network).label);
}

QString networkStatusName(SocialNetwork network)
{
    return QString::fromUtf16(textsOf(network).statusName);
}

QString whatsappDigits(const QString &phone)
{
    QString digits;
    for (QChar c : phone)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    // Applying this twice is harmless: ten digits become twelve, and any length other than ten is
    // returned unchanged.
    return digits.size() == 10 ? u"52"_s + digits : digits;
}

QList<SocialNetwork> offeredNetworks(const SocialLinks &links)
{
    QList<SocialNetwork> offered;
    if (!links.value(kWhatsapp).isEmpty())
        offered << SocialNetwork::WhatsApp << SocialNetwork::WhatsAppBusiness;
    if (!links.value(kFacebook).isEmpty())
        offered << SocialNetwork::Facebook;
    if (!links.value(kInstagram).isEmpty())
        offered << SocialNetwork::Instagram;
    return offered;
}

QString encodeUriComponent(const QString &text)
{
    // Qt already leaves letters, digits and - . _ ~ alone; the argument adds the other five marks.
    // A space becomes %20 and "é" becomes %C3%A9.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!*'()"));
}

bool isSecureAddressOn(const QString &address, const QString &domain)
{
    // Strict mode rejects a malformed address, where Qt's default mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s || domain.isEmpty())
        return false;
    const QString host = url.host().toLower();
    const QString wanted = domain.toLower();
    return host == wanted || host.endsWith(u"."_s + wanted);
}

QString whatsappChatAddress(const QString &phone, const NetworkAddresses &addresses)
{
    return addresses.whatsappChat + u"/"_s + encodeUriComponent(whatsappDigits(phone));
}

ShareLinks socialShareLinks(SocialNetwork network, const SocialLinks &links,
                            const QString &description, const NetworkAddresses &addresses)
{
    const QString text = encodeUriComponent(description);
    switch (network) {
    case SocialNetwork::WhatsApp:
    case SocialNetwork::WhatsAppBusiness: {
        const QString digits = encodeUriComponent(whatsappDigits(links.value(kWhatsapp)));
        // The application takes the number as a query value, the web address as its path, so
        // `text` follows "&" in one and "?" in the other.
        return {addresses.whatsappSend + u"?phone="_s + digits + u"&text="_s + text,
                addresses.whatsappChat + u"/"_s + digits + u"?text="_s + text};
    }
    case SocialNetwork::Facebook: {
        const QString value = stored(links, kFacebook);
        // Anything not accepted as an address on the network's domain is treated as a page name:
        // it is encoded whole and appended to the base, so its slashes cannot change the path.
        const QString web = isSecureAddressOn(value, addresses.facebookDomain)
                                ? value
                                : addresses.facebookBase + encodeUriComponent(value);
        // The web address is itself a query value here, so it is encoded as a whole, including
        // parts encoded above.
        return {addresses.facebookApp + u"?href="_s + encodeUriComponent(web), web};
    }
    case SocialNetwork::Instagram: {
        // The dialog's conversion already drops "@", but a map can also be filled from stored text
        // that did not pass through it.
        const QString value = stored(links, kInstagram).remove(u'@');
        const QString web = isSecureAddressOn(value, addresses.instagramDomain)
                                ? value
                                : addresses.instagramBase + encodeUriComponent(value) + u"/"_s;
        // The user name is the last non-empty piece between slashes: "tienda" gives itself, and a
        // full address ending in "/tienda/" gives "tienda" too. With no piece there is no
        // application address, only the web one.
        const QStringList pieces = value.split(u'/', Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            return {std::nullopt, web};
        return {addresses.instagramApp + u"?username="_s + encodeUriComponent(pieces.last()), web};
    }
    }
    // Each case returns, so only a value outside the enum gets here.
    return {};
}

} // namespace Catalog
