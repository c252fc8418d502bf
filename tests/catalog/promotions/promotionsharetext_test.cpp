/*
 * Checks the texts built from a stored promotion: the announcement to share, the picture for its
 * card, the category options and the subtitle of its list row. Input is a PromotionRecord or JSON
 * parsed from literals, and dates, addresses and pictures are passed in as arguments, so nothing
 * depends on the current day or on files. The Spanish texts are compared in full, punctuation
 * included.
 */
#include "catalog/promotions/promotionsbackend.h"
#include "catalog/promotions/promotionsharetext.h"

#include "support.h"

#include <QMap>

using namespace Catalog;
using namespace Qt::StringLiterals;

namespace {

Sale::PromotionRecord promotion(const char *json)
{
    return Sale::PromotionRecord(*Core::parseJson(QByteArray(json)));
}

// Shared by two tests: the days and hours feed the announcement, and the order of the three
// targets decides the picture.
const char *kHappyHour = R"({"nombre":"Hora feliz","tipo":"porcentaje","valor":20,"dias":[2],
    "hora_inicio":"17:00","hora_fin":"19:00","fecha_inicio":"2025-06-01","fecha_fin":"2025-06-30",
    "objetivos":["p1","p2","p3"]})";

} // namespace

TEST(PromotionShareText, AnnouncesThePromotionWithOrWithoutAWhatsappNumber)
{
    NetworkAddresses addresses = networkAddresses();
    // Only the host that appears in the text is replaced, which keeps the expected strings
    // independent of the configured one.
    addresses.whatsappShortHost = u"chat.example"_s;
    struct Case
    {
        const char *name;
        const char *whatsapp;
        QString text;
    };
    // The number is shown as typed, while the address holds digits only: 55 1234 5678 becomes
    // 525512345678, and a number that already has twelve digits gets no second 52. Without a
    // number, the closing "Te esperamos" takes the place of the contact part.
    const Case cases[] = {
        {"no number", "",
         u"¡Promoción! Hora feliz: 20% de descuento (solo martes, de 17:00 a 19:00). "
         "Vigencia del 01/06/2025 al 30/06/2025. Te esperamos."_s},
        {"ten digits get 52 in the address only", "55 1234 5678",
         u"¡Promoción! Hora feliz: 20% de descuento (solo martes, de 17:00 a 19:00). "
         "Vigencia del 01/06/2025 al 30/06/2025. Informes al WhatsApp: 55 1234 5678 (chat.example/525512345678)"_s},
        {"twelve digits stay", "525512345678",
         u"¡Promoción! Hora feliz: 20% de descuento (solo martes, de 17:00 a 19:00). "
         "Vigencia del 01/06/2025 al 30/06/2025. Informes al WhatsApp: 525512345678 (chat.example/525512345678)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            promotionShareText(promotion(kHappyHour), QString::fromUtf8(c.whatsapp), addresses),
            c.text);
    }
    // With no weekdays and no hours the parenthesis disappears altogether. A price of 0 is still
    // announced as $0.00, and a single day is written as a range from that day to itself.
    EXPECT_EQ(
        promotionShareText(promotion(R"({"nombre":"Todo","tipo":"precio","valor":0,
                  "fecha_inicio":"2025-06-01","fecha_fin":"2025-06-01"})"),
                           {}, addresses),
        u"¡Promoción! Todo: Precio especial $0.00. Vigencia del 01/06/2025 al 01/06/2025. Te esperamos."_s);
}

TEST(PromotionShareText, CardPictureIsTheFirstTargetWithAPhoto)
{
    const auto p = promotion(kHappyHour);
    // p1 comes first but has no photo, so p2 is used; the order of the targets decides, and p3 is
    // never reached.
    EXPECT_EQ(sharePictureFor(p, {{u"p2"_s, u"/f/2.jpg"_s}, {u"p3"_s, u"/f/3.jpg"_s}}),
              u"/f/2.jpg"_s);
    // A photo of something that is not a target must not be used, even if it is the only one.
    EXPECT_EQ(sharePictureFor(p, {{u"zz"_s, u"/f/z.jpg"_s}}), QString());
    EXPECT_EQ(sharePictureFor(p, {}), QString());
}

TEST(PromotionsList, CategoryOptionsJoinEverySourceOnceInCodeOrder)
{
    const auto json = [](const char *text) { return *Core::parseJson(QByteArray(text)); };
    // The three sources are the categories themselves, then two lists of items with a "categoria"
    // field, where null adds nothing.
    const TargetOptions options =
        categoryOptions(json(R"([{"nombre":"Bebidas"},{"nombre":"Ábaco"}])"),
                        json(R"([{"id":"1","nombre":"x","categoria":"bebidas"},
                                                          {"id":"2","nombre":"y","categoria":null},
                                                          {"id":"3","nombre":"z","categoria":"Zapatos"}])"),
                        json(R"([{"id":"4","nombre":"w","categoria":"Bebidas"}])"));
    QStringList names;
    for (const TargetOption &o : options) {
        // Items refer to a category by its name, so the name doubles as the id.
        EXPECT_EQ(o.id, o.name);
        names.append(o.name);
    }
    // Sorted by character code, not by language rules: capitals come before small letters and Á
    // after both. Bebidas appears in two sources but is listed once, while bebidas differs in case
    // and stays separate.
    EXPECT_EQ(names, (QStringList{u"Bebidas"_s, u"Zapatos"_s, u"bebidas"_s, u"Ábaco"_s}));
}

TEST(PromotionsList, RowSubtitleMarksOnlyEndsBeforeToday)
{
    const auto june = promotion(R"({"tipo":"porcentaje","valor":15,"dias":[2],
        "fecha_inicio":"2025-06-01","fecha_fin":"2025-06-30"})");
    EXPECT_EQ(promotionRowSubtitle(june, QDate(2025, 6, 30)),
              u"15% de descuento · Vigencia del 01/06/2025 al 30/06/2025 · solo martes"_s);
    // The end date itself still counts: the mark is absent on 30 June and appears on 1 July.
    EXPECT_EQ(
        promotionRowSubtitle(june, QDate(2025, 7, 1)),
        u"15% de descuento · Vigencia del 01/06/2025 al 30/06/2025 (vencida) · solo martes"_s);
    EXPECT_FALSE(promotionExpired(june, QDate(2025, 6, 30)));
    EXPECT_TRUE(promotionExpired(june, QDate(2025, 7, 1)));
}
