/*
 * Stores a business's network accounts as one JSON object in the local store and prepares what the
 * dialog's fields contribute to it. Loading answers directly and treats missing or unusable text
 * as no links, while saving is a coroutine to be awaited. `socialLinksFromFields` produces a map
 * in the form `saveSocialLinks` takes.
 */
#include "catalog/social/sociallinksstore.h"

#include "core/json/row.h"
#include "core/store/localstore.h"

using namespace Qt::StringLiterals;

namespace Catalog {

namespace {

QString onlyDigits(const QString &text)
{
    QString digits;
    // Compares with 0 to 9 directly because `QChar::isDigit` also accepts the digits of other
    // scripts.
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

} // namespace

QString SocialLinksStore::socialLinksKey(const QString &tenantId)
{
    return u"redes:"_s + tenantId;
}

SocialLinks SocialLinksStore::loadSocialLinks(const QString &tenantId) const
{
    SocialLinks links;
    const auto text = m_store.getText(socialLinksKey(tenantId));
    if (!text)
        return links;
    const auto document = Core::parseJson(*text);
    if (!document || !document->is_object())
        return links;
    for (const auto &[key, value] : document->items())
        if (value.is_string())
            links.insert(Core::fromStd(key), Core::fromStd(value.get<std::string>()));
    return links;
}

QCoro::Task<> SocialLinksStore::saveSocialLinks(QString tenantId, SocialLinks links)
{
    // Starts as an object because a default `Json` is null: an empty map is then stored as {} and
    // loads back as an empty map.
    Core::Json document = Core::Json::object();
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        document[Core::toStd(it.key())] = Core::toStd(it.value());
    auto writing = m_store.setText(socialLinksKey(tenantId), Core::dumpJson(document));
    co_await writing;
}

SocialLinks socialLinksFromFields(const QString &whatsapp, const QString &facebook,
                                  const QString &instagram)
{
    SocialLinks links;
    const QString digits = onlyDigits(whatsapp);
    // Length is not examined here; the minimum of ten digits belongs to `checkWhatsappField`.
    if (!digits.isEmpty())
        links.insert(u"whatsapp"_s, digits);
    const QString page = facebook.trimmed();
    if (!page.isEmpty())
        links.insert(u"facebook"_s, page);
    const QString user = instagram.trimmed();
    if (!user.isEmpty())
        links.insert(u"instagram"_s, QString(user).remove(u'@'));
    return links;
}

WhatsappFieldCheck checkWhatsappField(const QString &typed, const NetworkAddresses &addresses)
{
    const QString digits = onlyDigits(typed);
    // The default result is valid with both texts empty, so a blank field, or one with letters
    // only, shows neither error nor help.
    if (digits.isEmpty())
        return {};
    if (digits.size() < 10)
        return {false, u"Escribe al menos 10 dígitos"_s, {}};
    // Ten typed digits show an address with twelve, because `whatsappChatAddress` puts 52 in
    // front.
    return {true, {}, u"Enlace para compartir: "_s + whatsappChatAddress(digits, addresses)};
}

} // namespace Catalog
