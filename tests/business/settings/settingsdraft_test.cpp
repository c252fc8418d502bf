/*
 * Checks how the stored configuration is read into the settings screen and written back. A draft
 * is made from the stored document, answers with defaults where a key is missing or of the wrong
 * type, and takes changes into its own copy. The receipt form goes the same way: a stored ticket
 * becomes form fields, and the edited form becomes the ticket to store. Both halves matter because
 * the document also holds keys these screens don't know.
 */
#include "business/settings/receiptsettingsform.h"
#include "business/settings/settingsdraft.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;

namespace {

TEST(SettingsDraft, ReadRulesOfTheDocument)
{
    struct Case
    {
        const char *document;
        bool agenda, promotions, deposits, reminders, portal, negativeStock;
        // No value means the stored minutes match none of the choices offered.
        std::optional<int> lockIndex;
    };
    // With nothing stored, the agenda and the portal are off, the other switches are on and the
    // lock is at index 1. Booleans must be real ones: "true" and "false" as text leave the default
    // in place. The lock behaves alike, as "15" in quotes gives index 1, but fractions of a number
    // are cut: 15.9 finds index 2, while 12.9 finds no choice.
    const Case cases[] = {
        {"{}", false, true, true, true, false, true, 1},
        {"null", false, true, true, true, false, true, 1},
        {R"({"modulos": {"agenda": "true"}, "promociones": "false", "portal": {"activo": "true"}})",
         false, true, true, true, false, true, 1},
        {R"({"modulos": {"agenda": true}, "promociones": false, "anticipo_citas": false,
             "recordatorios": {"activo": false}, "portal": {"activo": true},
             "permitir_existencia_negativa": false})",
         true, false, false, false, true, false, 1},
        {R"({"modulos": "roto", "bloqueo_inactividad_min": 3})", false, true, true, true, false,
         true, 0},
        {R"({"bloqueo_inactividad_min": 45})", false, true, true, true, false, true, 4},
        {R"({"bloqueo_inactividad_min": 15.9})", false, true, true, true, false, true, 2},
        {R"({"bloqueo_inactividad_min": 12.9})", false, true, true, true, false, true,
         std::nullopt},
        {R"({"bloqueo_inactividad_min": "15"})", false, true, true, true, false, true, 1},
    };
    for (const Case &c : cases) {
        const Business::SettingsDraft draft(Json::parse(c.document));
        EXPECT_EQ(draft.moduleOn("agenda"), c.agenda) << c.document;
        EXPECT_EQ(draft.agendaRowsShown(), c.agenda) << c.document;
        EXPECT_EQ(draft.promotionsOn(), c.promotions) << c.document;
        EXPECT_EQ(draft.depositsOn(), c.deposits) << c.document;
        EXPECT_EQ(draft.remindersOn(), c.reminders) << c.document;
        EXPECT_EQ(draft.portalOn(), c.portal) << c.document;
        EXPECT_EQ(draft.negativeStockAllowed(), c.negativeStock) << c.document;
        EXPECT_EQ(draft.lockChoiceIndex(), c.lockIndex) << c.document;
    }
}

TEST(SettingsDraft, ChangesSetOneKeyAndKeepEverythingElse)
{
    // The sections carry extra keys and unusual values on purpose, so that whatever a change drops
    // can be told from what it keeps.
    const Json stored = Json::parse(R"({"zz_desconocida": {"x": [1]}, "bloqueo_inactividad_min": 45,
        "modulos": {"menu": true, "otro_modulo": 3},
        "recordatorios": {"activo": true, "horas_antes": [48], "extra": "x"},
        "portal": {"activo": false, "tema": "oscuro"}, "anticipo_citas": false,
        "cobro": {"tarjeta": false, "dolares": true}})");
    Business::SettingsDraft draft(stored);
    // The hours come from the stored list; no channels are stored, so the text falls back to its
    // default pair.
    EXPECT_EQ(draft.remindersSubtitle().toStdString(),
              "Horas antes: 48 · canales: whatsapp, email");

    // Turned on here and off again below: the key ends as an explicit false, placed after the
    // existing modules, rather than being removed.
    draft.setModule("agenda", true);
    draft.setReminders(false);
    draft.setPortal(true);
    draft.setModule("agenda", false);
    draft.setReceipt(Json{{"ancho", 58}});
    draft.setPaymentMethods(Json{{"efectivo_completo", true}, {"tipos_cambio", Json::object()}});

    const Json &doc = draft.document();
    EXPECT_EQ(doc["zz_desconocida"], stored["zz_desconocida"]);
    EXPECT_EQ(doc["bloqueo_inactividad_min"], 45) << "only a choice writes the lock";
    EXPECT_EQ(doc["modulos"].dump(), R"({"menu":true,"otro_modulo":3,"agenda":false})");
    // Reminders are changed in place, so the hours and the extra key survive the switch.
    EXPECT_EQ(doc["recordatorios"].dump(), R"({"activo":false,"horas_antes":[48],"extra":"x"})");
    // The portal is written as a new object, unlike the reminders: its earlier "tema" is gone.
    EXPECT_EQ(doc["portal"].dump(), R"({"activo":true})");
    EXPECT_EQ(doc["anticipo_citas"], false) << "hiding the agenda rows keeps their values";
    EXPECT_EQ(doc["ticket"].dump(), R"({"ancho":58})");
    // Receipt and payment methods are also replaced as a whole, so callers must pass the complete
    // section; the old "tarjeta" and "dolares" don't remain.
    EXPECT_EQ(doc["cobro"].dump(), R"({"efectivo_completo":true,"tipos_cambio":{}})");
    EXPECT_EQ(doc.begin().key(), "zz_desconocida") << "the order read is kept";
    EXPECT_EQ(Business::SettingsDraft(stored).document(), stored) << "a copy, the source unchanged";

    draft.chooseLockMinutes(20);
    EXPECT_EQ(draft.document()["bloqueo_inactividad_min"], 20);
}

TEST(ReceiptSettingsForm, DefaultsRulesAndTheNineKeys)
{
    struct Case
    {
        const char *ticket;
        const char *name, *header, *footer;
        int width;
        bool large;
    };
    // A width of 57, or 58 as text, falls back to 80. A blank name gives way to the business's,
    // but an empty footer is kept as a choice; the thanks appear when the key is missing. "GRANDE"
    // in capitals isn't the large setting.
    const Case cases[] = {
        {"null", "Tienda Lupita", "", "¡Gracias por su compra!", 80, false},
        {R"({"ancho": 57})", "Tienda Lupita", "", "¡Gracias por su compra!", 80, false},
        {R"({"ancho": "58"})", "Tienda Lupita", "", "¡Gracias por su compra!", 80, false},
        {R"({"ancho": 58, "letra": "grande", "nombre": "   ", "pie": "", "encabezado": "  Calle 5  "})",
         "Tienda Lupita", "Calle 5", "", 58, true},
        {R"({"nombre": "Lupita Centro", "letra": "GRANDE"})", "Lupita Centro", "",
         "¡Gracias por su compra!", 80, false},
    };
    for (const Case &c : cases) {
        const Business::ReceiptSettingsForm form =
            Business::receiptSettingsForm(u"Tienda Lupita"_s, Json::parse(c.ticket));
        EXPECT_EQ(form.name.toStdString(), c.name) << c.ticket;
        EXPECT_EQ(form.header.toStdString(), c.header) << c.ticket;
        EXPECT_EQ(form.footer.toStdString(), c.footer) << c.ticket;
        EXPECT_EQ(form.rollWidth, c.width) << c.ticket;
        EXPECT_EQ(form.largeLetters, c.large) << c.ticket;
    }

    // The false folio is respected, whereas "no" is not a boolean and leaves the customer line on.
    Business::ReceiptSettingsForm form = Business::receiptSettingsForm(
        u"Tienda"_s, Json::parse(R"({"folio": false, "extra": 1, "cliente": "no"})"));
    EXPECT_FALSE(form.showFolio);
    EXPECT_TRUE(form.showCustomer);
    // Edits are trimmed at the ends and inner line breaks stay. The blank name is saved as empty,
    // which makes the next reading use the business name again.
    form.name = u"  "_s;
    form.header = u" Calle 5\nTel. 55 "_s;
    form.footer = u" Vuelva pronto "_s;
    // The unknown "extra" key isn't carried over: the result holds the nine keys of the form in a
    // fixed order.
    EXPECT_EQ(
        Business::receiptSettingsResult(form).dump(),
        R"({"ancho":80,"letra":"normal","folio":false,"fecha":true,"cliente":true,)"
        R"("formas_pago":true,"nombre":"","encabezado":"Calle 5\nTel. 55","pie":"Vuelva pronto"})");
}

} // namespace
