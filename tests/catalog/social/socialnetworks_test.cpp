/*
 * Covers the path from what an owner types about their social networks to the links that open
 * them. Fields are cleaned by socialLinksFromFields, kept for each business as JSON text in a
 * LocalStore by SocialLinksStore, and turned into an app address and a web address by
 * socialShareLinks. Cleaning happens on saving, but the country prefix and the encoding are added
 * only when a link is built, so stored values stay close to what was typed. The store has to be
 * loaded before links are saved or read.
 */
#include "catalog/social/sociallinksstore.h"
#include "catalog/social/socialnetworks.h"
#include "core/store/localstore.h"

#include "support.h"

#include <QTemporaryDir>

using namespace Catalog;
using namespace Qt::StringLiterals;

namespace {

// Invented schemes and hosts, so the expected links are independent of the configured addresses.
// Each field has its own value, which makes a mixed-up address visible.
NetworkAddresses testAddresses()
{
    NetworkAddresses a;
    a.whatsappSend = u"wapp://send"_s;
    a.whatsappChat = u"https://chat.example"_s;
    a.whatsappShortHost = u"chat.example"_s;
    a.facebookApp = u"fbapp://view"_s;
    a.facebookBase = u"https://www.fb.example/"_s;
    a.facebookDomain = u"fb.example"_s;
    a.instagramApp = u"igapp://user"_s;
    a.instagramBase = u"https://www.ig.example/"_s;
    a.instagramDomain = u"ig.example"_s;
    return a;
}

} // namespace

TEST(SocialNetworks, WhatsappDigits)
{
    struct Case
    {
        const char *typed;
        const char *digits;
    };
    // Exactly ten digits get 52 in front; any other count is kept as it is. Only ASCII digits
    // count, so the full-width ones in the last case are dropped.
    for (const Case &c :
         {Case{"55 1234-5678", "525512345678"}, Case{"+52 55 1234 5678", "525512345678"},
          Case{"12345", "12345"}, Case{"", ""}, Case{"abc", ""}, Case{"１２", ""}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(whatsappDigits(QString::fromUtf8(c.typed)), QString::fromLatin1(c.digits));
    }
}

TEST(SocialNetworks, OffersTheConfiguredNetworksInOrder)
{
    using N = SocialNetwork;
    EXPECT_EQ(offeredNetworks({}), QList<N>{});
    // One stored number offers two networks, the ordinary app and the business one.
    EXPECT_EQ(offeredNetworks({{u"whatsapp"_s, u"5512345678"_s}}),
              (QList<N>{N::WhatsApp, N::WhatsAppBusiness}));
    // The order is that of the function, not of the stored links, and an empty value counts as not
    // configured.
    EXPECT_EQ(offeredNetworks(
                  {{u"instagram"_s, u"x"_s}, {u"facebook"_s, u"y"_s}, {u"whatsapp"_s, u""_s}}),
              (QList<N>{N::Facebook, N::Instagram}));
}

TEST(SocialNetworks, ShareLinksEncodeEveryStoredValue)
{
    using N = SocialNetwork;
    const NetworkAddresses a = testAddresses();
    struct Case
    {
        const char *name;
        N network;
        SocialLinks links;
        QString description;
        // nullopt means there is no usable app address, so only the web address can be opened.
        std::optional<QString> app;
        QString web;
    };
    // Facebook's app address carries the web address as a parameter, so it is encoded a second
    // time: the space in "Mi Tienda" is %20 on the web and %2520 in the app. A value is used as a
    // full address only if it is https and its host is the domain or a subdomain of it; anything
    // else is encoded as a page name behind the base, so it cannot lead to another host.
    const Case cases[] = {
        {"accents and line breaks as UTF-8",
         N::WhatsApp,
         {{u"whatsapp"_s, u"5512345678"_s}},
         u"¡Día!\nPromo & más (2x1)"_s,
         u"wapp://send?phone=525512345678&text=%C2%A1D%C3%ADa!%0APromo%20%26%20m%C3%A1s%20(2x1)"_s,
         u"https://chat.example/525512345678?text=%C2%A1D%C3%ADa!%0APromo%20%26%20m%C3%A1s%20(2x1)"_s},
        {"business status opens the same chat",
         N::WhatsAppBusiness,
         {{u"whatsapp"_s, u"525512345678"_s}},
         u"a"_s,
         u"wapp://send?phone=525512345678&text=a"_s,
         u"https://chat.example/525512345678?text=a"_s},
        {"facebook subdomain address unchanged",
         N::Facebook,
         {{u"facebook"_s, u" https://m.fb.example/tienda "_s}},
         {},
         u"fbapp://view?href=https%3A%2F%2Fm.fb.example%2Ftienda"_s,
         u"https://m.fb.example/tienda"_s},
        {"facebook page name onto the base",
         N::Facebook,
         {{u"facebook"_s, u"Mi Tienda"_s}},
         {},
         u"fbapp://view?href=https%3A%2F%2Fwww.fb.example%2FMi%2520Tienda"_s,
         u"https://www.fb.example/Mi%20Tienda"_s},
        {"a look-alike host is only a name",
         N::Facebook,
         {{u"facebook"_s, u"https://fb.example.evil.test/x"_s}},
         {},
         u"fbapp://view?href=https%3A%2F%2Fwww.fb.example%2Fhttps%253A%252F%252Ffb.example.evil.test%252Fx"_s,
         u"https://www.fb.example/https%3A%2F%2Ffb.example.evil.test%2Fx"_s},
        {"plain http is not trusted",
         N::Facebook,
         {{u"facebook"_s, u"http://fb.example/x"_s}},
         {},
         u"fbapp://view?href=https%3A%2F%2Fwww.fb.example%2Fhttp%253A%252F%252Ffb.example%252Fx"_s,
         u"https://www.fb.example/http%3A%2F%2Ffb.example%2Fx"_s},
        {"instagram address ending in /",
         N::Instagram,
         {{u"instagram"_s, u"https://www.ig.example/la_tienda/"_s}},
         {},
         u"igapp://user?username=la_tienda"_s,
         u"https://www.ig.example/la_tienda/"_s},
        {"instagram user with @",
         N::Instagram,
         {{u"instagram"_s, u"@la.tienda"_s}},
         {},
         u"igapp://user?username=la.tienda"_s,
         u"https://www.ig.example/la.tienda/"_s},
        {"instagram without a name has no app address",
         N::Instagram,
         {{u"instagram"_s, u"//"_s}},
         {},
         std::nullopt,
         u"https://www.ig.example/%2F%2F/"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ShareLinks links = socialShareLinks(c.network, c.links, c.description, a);
        EXPECT_EQ(links.app, c.app);
        EXPECT_EQ(links.web, c.web);
    }
}

TEST(SocialLinks, FieldsSaveOnlyWhatWasTyped)
{
    // The number is saved as its ten digits, without 52, which whatsappDigits adds later. For
    // Instagram every @ is removed, not just the first.
    EXPECT_EQ(socialLinksFromFields(u"55 1234-5678"_s, u"  Mi Tienda "_s, u" @la@tienda "_s),
              (SocialLinks{{u"whatsapp"_s, u"5512345678"_s},
                           {u"facebook"_s, u"Mi Tienda"_s},
                           {u"instagram"_s, u"latienda"_s}}));
    // A field with nothing left after cleaning gets no key at all, so an emptied form saves an
    // empty map.
    EXPECT_EQ(socialLinksFromFields(u"--"_s, u"   "_s, u"  "_s), SocialLinks{});

    const NetworkAddresses a = testAddresses();
    // The number is optional: empty is valid, but one that has been started needs at least ten
    // digits.
    EXPECT_TRUE(checkWhatsappField(u""_s, a).valid);
    const WhatsappFieldCheck five = checkWhatsappField(u"12345"_s, a);
    EXPECT_FALSE(five.valid);
    EXPECT_EQ(five.error, u"Escribe al menos 10 dígitos"_s);
    const WhatsappFieldCheck ten = checkWhatsappField(u"55 1234-5678"_s, a);
    EXPECT_TRUE(ten.valid);
    // The help shows the address with 52 already added, so the user can check the number that will
    // be opened.
    EXPECT_EQ(ten.help, u"Enlace para compartir: https://chat.example/525512345678"_s);
}

TEST(SocialLinks, StoredPerBusinessAndReadDefensively)
{
    QTemporaryDir dir;
    Core::LocalStore store(dir.filePath(u"store.json"_s));
    // The store works through tasks, and each one is run to its end before the next line relies on
    // it.
    TestSupport::runTask(store.load());
    SocialLinksStore links(store);

    TestSupport::runTask(links.saveSocialLinks(u"t1"_s, {{u"whatsapp"_s, u"5512345678"_s}}));
    EXPECT_EQ(links.loadSocialLinks(u"t1"_s), (SocialLinks{{u"whatsapp"_s, u"5512345678"_s}}));
    // Links saved for t1 must not show up for another business.
    EXPECT_EQ(links.loadSocialLinks(u"t2"_s), SocialLinks{});
    // Pins the key, "redes:" plus the business id, and the compact JSON; changing either would cut
    // off links already saved.
    EXPECT_EQ(store.getText(u"redes:t1"_s), u"{\"whatsapp\":\"5512345678\"}"_s);

    struct Case
    {
        const char *stored;
        SocialLinks read;
    };
    // Text that is not a JSON object reads as no links. Inside an object only text values count:
    // the number and the null are skipped, and facebook next to them is still read.
    for (const Case &c : {Case{"[\"x\"]", {}}, Case{"not json", {}}, Case{"\"text\"", {}},
                          Case{R"({"whatsapp":5512345678,"facebook":"Mi","instagram":null})",
                               {{u"facebook"_s, u"Mi"_s}}}}) {
        SCOPED_TRACE(c.stored);
        // Written straight to the store, since saveSocialLinks would not produce such texts.
        TestSupport::runTask(store.setText(u"redes:t3"_s, QString::fromUtf8(c.stored)));
        EXPECT_EQ(links.loadSocialLinks(u"t3"_s), c.read);
    }
}
