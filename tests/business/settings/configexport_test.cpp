/*
 * Exercises the settings logic that turns a business into an export file and a file back into an
 * import plan, plus the small text rules of its business type, audit log and deletion screens. The
 * export is built from one fixed sample and compared as a whole with a stored text. The import is
 * followed step by step: text is parsed to a document, the document is checked into a plan, and
 * the plan's rows are filtered by name and split into batches. Most tests are tables of plain JSON
 * and expected results, with no server behind them. Messages are compared word for word in
 * Spanish, so a new wording has to be changed here as well.
 */
#include "business/settings/businessactions.h"
#include "business/settings/configexport.h"
#include "business/settings/configimport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;

namespace {

// Gives gtest a type it prints readably when a check fails; the result is UTF-8, so accented text
// compares equal with the plain literals below.
std::string str(const QString &s)
{
    return s.toStdString();
}

// A small business with one of every part, null columns and an inactive covered service.
Business::ConfigExportSource sampleSource()
{
    Business::ConfigExportSource s;
    // A fixed UTC moment keeps the exported text the same on any day and in any time zone; the 250
    // ms show how fractions of a second are treated.
    s.exportedAt = QDateTime(QDate(2026, 3, 2), QTime(18, 5, 9, 250), Qt::UTC);
    s.businessName = u"Café Niña"_s;
    s.businessType = u"barberia"_s;
    // The keys are out of alphabetical order and one is unknown, which makes any sorting or
    // dropping visible in the text.
    s.configuration =
        Json::parse(R"({"zeta": 1, "modulos": {"agenda": true}, "clave_rara": [1, 2.50]})");
    s.categoryNames = Json::parse(R"(["Bebidas", "Cortes"])");
    // The product carries its own id and a tenant_id beside null columns, so the comparison also
    // covers how row-bound columns are handled.
    s.products = Json::parse(R"([{"id": "p1", "nombre": "Cera para cabello", "codigo_barras": null,
        "sku": null, "descripcion": null, "categoria": "Productos", "unidad": "pieza", "precio": 120.5,
        "costo": 60, "inventariable": true, "existencia_minima": 2, "atributos": {"marca": "Águila"},
        "activo": true, "tenant_id": "t"}])");
    s.services =
        Json::parse(R"([{"id": "s1", "nombre": "Corte clásico", "descripcion": "Tijera y máquina",
        "duracion_minutos": 30, "precio": 150, "categoria": null, "atributos": {}, "color": "#3366ff"}])");
    // Coverage is stored by service id: "s1" is the service above, while "inactivo" matches none
    // of the services in this sample.
    s.memberships =
        Json::parse(R"([{"nombre": "Paquete 5 cortes", "tipo": "paquete", "duracion_dias": null,
        "sesiones_incluidas": 5, "precio": 600, "servicios_cubiertos": ["s1", "inactivo"]}])");
    s.resources = Json::parse(R"([{"id": "r1", "nombre": "Silla 1", "tipo": "silla", "color": null},
        {"id": "r2", "nombre": "Silla 2", "tipo": "silla", "color": "#ff0000"}])");
    // The schedule is a flat list tied to resources through recurso_id; this one row belongs to
    // "r1", so "r2" is the case of a resource with no hours.
    s.scheduleRows =
        Json::parse(R"([{"recurso_id": "r1", "dia_semana": 1, "hora_inicio": "09:00:00",
        "hora_fin": "18:00:00", "id": "h1"}])");
    s.socialLinks = Json::parse(R"({"instagram": "cafe.nina"})");
    // The image is a path on the device, next to an empty note: two values that mean little to
    // another business.
    s.localArticles =
        Json::parse(R"([{"id": "a1", "nombre": "Secadora", "marca": "Ñu", "precio": 800,
        "cantidad": 1, "notas": "", "imagen": "/fotos/a1.jpg"}])");
    return s;
}

TEST(ConfigExport, WholeTextMatchesTheGoldenFile)
{
    const QString text = Business::configExportText(Business::buildConfigExport(sampleSource()));
    // The directory macro is joined to the file name as adjacent string literals, so the build has
    // to define it with its quotes.
    QFile golden(QStringLiteral(VENDALIA_TEST_DATA_DIR "/config-export.json"));
    // An assertion rather than an expectation: a file that failed to open would read as empty and
    // bury the real cause under a long text difference.
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Trimming is applied to the stored text alone, so its final newline doesn't matter, while
    // stray whitespace around the generated text would still fail.
    EXPECT_EQ(str(text), str(QString::fromUtf8(golden.readAll()).trimmed()));
}

TEST(ConfigExport, SuggestedFileNames)
{
    // A run of other characters becomes one underscore: in "Café Niña" the é and the space
    // collapse together and the ñ gets its own, giving "Caf_Ni_a". Underscores already there are
    // kept, as "a__b" shows, and the dots and slashes of "../../etc/passwd" shrink to a single
    // leading underscore, so no path separator survives.
    const std::pair<QString, const char *> cases[] = {
        {u"Café Niña"_s, "config-Caf_Ni_a.json"},
        {u"Mi tienda #2"_s, "config-Mi_tienda_2.json"},
        {u"a__b"_s, "config-a__b.json"},
        {u"../../etc/passwd"_s, "config-_etc_passwd.json"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(str(Business::suggestedExportFileName(name)), expected) << str(name);
}

TEST(ConfigImport, ParseTable)
{
    const QString notJson = u"El texto no es un JSON válido."_s;
    const QString notOurs = u"El archivo no es una configuración exportada por este POS."_s;
    const QString newer = u"El archivo es de una versión más nueva del POS."_s;
    // An empty expected error means the text is accepted. The format name is judged first, then
    // the version: a missing one passes, 1 passes, 2 is newer, and "1" as text counts as a foreign
    // file. Empty input is reported as not being JSON.
    const std::pair<const char *, QString> cases[] = {
        {"hola qué tal", notJson},
        {"", notJson},
        {"[1, 2]", notOurs},
        {R"({"formato": "otra-cosa", "version": 1})", notOurs},
        {R"({"formato": 5})", notOurs},
        {R"({"version": 1})", notOurs},
        {R"({"formato": "pos-config", "version": 2})", newer},
        {R"({"formato": "pos-config", "version": "1"})", notOurs},
        {R"({"formato": "pos-config"})", {}},
        {R"({"formato": "pos-config", "version": 1})", {}},
    };
    for (const auto &[text, error] : cases) {
        const Business::ParsedConfigExport parsed =
            Business::parseConfigExport(QString::fromUtf8(text));
        EXPECT_EQ(str(parsed.error), str(error)) << text;
        // A result holds either a document or an error, so callers may test one of them to know
        // the other.
        EXPECT_EQ(parsed.document.has_value(), error.isEmpty()) << text;
    }
}

// A hostile file: extra columns, another business's ids, a picture outside the photo folder,
// a list as configuration. Nothing of it may reach a row or the device unchecked.
TEST(ConfigImport, CraftedRowsKeepOnlyTheExportsOwnKeys)
{
    // Each list mixes a usable entry with unusable ones. Among the categories the number, the
    // null, the object and the blank text have to fall out; among the products, the row with no
    // name, the one whose name is a number and the bare text.
    const Json document = Json::parse(R"({"formato": "pos-config", "giro": "spa",
        "configuracion": {"x": 1},
        "categorias": ["Bebidas", 7, null, {"nombre": "x"}, "  "],
        "productos": [{"nombre": "Pan", "precio": 5, "tenant_id": "otro", "id": "fijo", "activo": false,
                       "existencia": 999},
                      {"precio": 3}, {"nombre": 12}, "texto"],
        "servicios": [{"nombre": "Corte", "creado_en": "2020-01-01", "color": "#fff"}],
        "membresias": [{"nombre": "Plan", "servicios_cubiertos": ["uuid-ajeno"], "servicios": ["Corte", 3]}],
        "recursos": [{"nombre": "Silla", "sucursal_id": "otra", "horario": [
                       {"dia_semana": 1, "hora_inicio": "09:00", "hora_fin": "10:00", "recurso_id": "ajeno",
                        "tenant_id": "otro"}]}],
        "redes_sociales": {"instagram": " @nina ", "facebook": 5, "tiktok": "x", "whatsapp": "55 1234 5678"},
        "inventario_local": [{"id": "a1", "nombre": "Secadora", "imagen": "/etc/passwd", "ruta": "/tmp/x"}]})");
    const Business::CheckedConfigImport checked = Business::checkConfigImport(document);
    // The plan is dereferenced on the next line, so the test must stop here if the document was
    // refused, showing the reason.
    ASSERT_TRUE(checked.plan) << str(checked.error);
    const Business::ConfigImportPlan &plan = *checked.plan;
    EXPECT_EQ(plan.businessType, std::optional<QString>(u"spa"_s));
    EXPECT_EQ(plan.categoryNames, QStringList{u"Bebidas"_s});
    // Id, tenant, active flag and stock are dropped and the number 5 stays a number; comparing the
    // dump catches an extra key that a check of single fields would miss.
    EXPECT_EQ(plan.products.dump(), R"([{"nombre":"Pan","precio":5}])");
    EXPECT_EQ(plan.services.dump(), R"([{"nombre":"Corte","color":"#fff"}])");
    // Coverage travels by service name: the foreign id under servicios_cubiertos is ignored, and
    // from ["Corte", 3] the text alone is kept.
    EXPECT_EQ(plan.memberships.dump(), R"([{"nombre":"Plan","servicios":["Corte"]}])");
    // The filter reaches into the nested hours too, where recurso_id and tenant_id would otherwise
    // point at another business's rows.
    EXPECT_EQ(
        plan.resources.dump(),
        R"([{"nombre":"Silla","horario":[{"dia_semana":1,"hora_inicio":"09:00","hora_fin":"10:00"}]}])");
    // " @nina " loses its spaces and the @, and "55 1234 5678" is reduced to its digits; the
    // numeric facebook value and the tiktok entry are left out.
    EXPECT_EQ(plan.socialLinks.dump(), R"({"instagram":"nina","whatsapp":"5512345678"})");
    // Neither the image path nor the id is taken from the file, so an imported article can't name
    // a file on this device.
    EXPECT_EQ(plan.localArticles.dump(), R"([{"nombre":"Secadora"}])");
}

TEST(ConfigImport, MalformedPartsRefuseTheWholeFile)
{
    // A bad entry inside a list is skipped, as the test above shows, but a whole part of the wrong
    // kind, such as products given as an object, refuses the document.
    const char *cases[] = {
        R"({"formato": "pos-config", "configuracion": [1, 2]})",
        R"({"formato": "pos-config", "configuracion": "texto"})",
        R"({"formato": "pos-config", "giro": 5})",
        R"({"formato": "pos-config", "productos": {"nombre": "Pan"}})",
        R"({"formato": "pos-config", "categorias": "Bebidas"})",
        R"({"formato": "pos-config", "inventario_local": 3})",
    };
    for (const char *text : cases) {
        const Business::CheckedConfigImport checked =
            Business::checkConfigImport(Json::parse(text));
        EXPECT_FALSE(checked.plan) << text;
        EXPECT_EQ(str(checked.error), "El archivo no es una configuración exportada por este POS.")
            << text;
    }
    // A null part counts as absent: the plan exists with an empty configuration object and no
    // business type to change.
    const Business::CheckedConfigImport empty = Business::checkConfigImport(
        Json::parse(R"({"formato": "pos-config", "configuracion": null})"));
    ASSERT_TRUE(empty.plan);
    EXPECT_EQ(empty.plan->configuration.dump(), "{}");
    EXPECT_FALSE(empty.plan->businessType);
}

// A value its column can't take would stop the import halfway, after the business type and the
// configuration were replaced; it is found before the first write and says where it is.
TEST(ConfigImport, AValueItsColumnCantTakeRefusesTheWholeFile)
{
    struct Case
    {
        // A fragment of an object without its braces; the loop below puts it after the format key.
        const char *parts;
        const char *shown; // empty: the file is accepted
    };
    // Types are not converted: duracion_minutos "30" is refused although it reads as a number. The
    // first row has a valid product ahead of the bad one, to prove the message names "Leche" and
    // not the first item. An error in the hours is reported under its resource. The last row
    // passes with a null sku, and the text price of its local article doesn't stop the import.
    const Case cases[] = {
        {R"("productos": [{"nombre": "Pan", "precio": 5}, {"nombre": "Leche", "precio": "mucho"}])",
         "el producto \"Leche\" tiene un dato que no se puede leer (precio)"},
        {R"("productos": [{"nombre": "Pan", "inventariable": "sí"}])",
         "el producto \"Pan\" tiene un dato que no se puede leer (inventariable)"},
        {R"("productos": [{"nombre": "Pan", "atributos": [1]}])",
         "el producto \"Pan\" tiene un dato que no se puede leer (atributos)"},
        {R"("servicios": [{"nombre": "Corte", "duracion_minutos": "30"}])",
         "el servicio \"Corte\" tiene un dato que no se puede leer (duracion_minutos)"},
        {R"("membresias": [{"nombre": "Mes", "sesiones_incluidas": true}])",
         "la membresía \"Mes\" tiene un dato que no se puede leer (sesiones_incluidas)"},
        {R"("recursos": [{"nombre": "Silla", "horario": [{"dia_semana": "lunes"}]}])",
         "el recurso \"Silla\" tiene un dato que no se puede leer (dia_semana)"},
        {R"("productos": [{"nombre": "Pan", "precio": 5.5, "sku": null, "costo": 3,
                           "inventariable": false, "atributos": {}}],
            "inventario_local": [{"nombre": "Silla", "precio": "barata"}])",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parts);
        // The first piece has to be a std::string, since two char pointers can't be joined with +.
        const Business::CheckedConfigImport checked = Business::checkConfigImport(
            Json::parse(std::string(R"({"formato": "pos-config", )") + c.parts + "}"));
        // An empty expectation marks an accepted file, so the refusal checks below are skipped for
        // it.
        if (*c.shown == 0) {
            EXPECT_TRUE(checked.plan) << str(checked.error);
            continue;
        }
        EXPECT_FALSE(checked.plan);
        EXPECT_EQ(str(checked.error),
                  std::string("No se importó la configuración: ") + c.shown + ".");
    }
}

TEST(ConfigImport, NewItemsByNameSkipKnownAndRepeatedNames)
{
    // Names are compared trimmed and without regard to case. "  Coca Cola " matches the known
    // "coca cola" and is skipped; "pan" repeats "Pan" from the same list, and the first spelling
    // wins.
    const Json rows =
        Json::parse(R"([{"nombre": "  Coca Cola "}, {"nombre": "Pan"}, {"nombre": "pan"},
                                      {"nombre": "Leche"}])");
    EXPECT_EQ(Business::newItemsByName({u"coca cola"_s}, rows).dump(),
              R"([{"nombre":"Pan"},{"nombre":"Leche"}])");
    // No rows give an empty array, not null.
    EXPECT_EQ(Business::newItemsByName({}, Json::array()).dump(), "[]");
}

TEST(ConfigImport, BatchesOfTwoHundred)
{
    // 450 rows split into 200, 200 and 50. An exact multiple such as 400 leaves no empty batch at
    // the end, and no rows give no batch at all.
    const std::pair<int, std::vector<size_t>> cases[] = {
        {450, {200, 200, 50}}, {400, {200, 200}}, {1, {1}}, {0, {}}};
    for (const auto &[count, sizes] : cases) {
        Json rows = Json::array();
        for (int i = 0; i < count; ++i)
            rows.push_back(Json{{"nombre", std::to_string(i)}});
        std::vector<size_t> got;
        // Counts on across the batches, so a row lost, repeated or moved between two of them shows
        // up as a wrong name.
        int next = 0;
        for (const Json &batch : Business::inBatches(rows, Business::ImportBatchSize)) {
            got.push_back(batch.size());
            for (const Json &row : batch)
                EXPECT_EQ(row["nombre"], std::to_string(next++)) << "rows keep their order";
        }
        EXPECT_EQ(got, sizes) << count;
    }
}

TEST(BusinessType, ChoicesAndWhatChanges)
{
    // Two codes share the name "Spa" and the last row has no code, the two cases in which a name
    // can't simply be mapped to its code.
    const Json rows = Json::parse(R"([{"codigo": "abarrotes", "nombre": "Abarrotes"},
        {"codigo": "spa", "nombre": "Spa"}, {"codigo": "spa2", "nombre": "Spa"},
        {"codigo": "barberia", "nombre": "Barbería"}, {"nombre": "Sin código"}])");
    const Business::BusinessTypeChoices choices =
        Business::businessTypeChoices(rows, u"barberia"_s);
    // Five rows give three choices: the repeated name takes one place and the row with no code is
    // left out.
    ASSERT_EQ(choices.namesAndCodes.size(), 3);
    // The name keeps the place of its first row but takes the code of the later one.
    EXPECT_EQ(choices.namesAndCodes[1].second, u"spa2"_s);
    EXPECT_EQ(str(choices.currentName), "Barbería");
    // Codes are matched exactly, so "Barberia" with a capital finds no current name.
    EXPECT_TRUE(Business::businessTypeChoices(rows, u"Barberia"_s).currentName.isEmpty());

    // No code means there is nothing to change: the choice is the current type, isn't on the list,
    // or is empty. "Spa" sends "spa2", the code kept above.
    const std::pair<QString, std::optional<QString>> cases[] = {{u"Barbería"_s, std::nullopt},
                                                                {u"Spa"_s, u"spa2"_s},
                                                                {u"Abarrotes"_s, u"abarrotes"_s},
                                                                {u"Sin código"_s, std::nullopt},
                                                                {u""_s, std::nullopt}};
    for (const auto &[chosen, code] : cases)
        EXPECT_EQ(Business::businessTypeToChange(choices, chosen, u"barberia"_s), code)
            << str(chosen);
    EXPECT_EQ(str(Business::businessTypeChangeQuestion(u"Spa"_s)),
              "Se activarán los módulos de \"Spa\". Tus productos, servicios y ventas se "
              "conservan. ¿Continuar?");
}

TEST(AuditLog, LinesOfAnEntry)
{
    // The third part is the name if there is one, else the state. With neither, or with null data,
    // the separator stays and nothing follows it.
    const std::pair<const char *, const char *> cases[] = {
        {R"({"tabla": "productos", "operacion": "cambio", "datos": {"nombre": "Pan", "estado": "x"}})",
         "productos · cambio · Pan"},
        {R"({"tabla": "citas", "operacion": "alta", "datos": {"estado": "pendiente"}})",
         "citas · alta · pendiente"},
        {R"({"tabla": "tenants", "operacion": "cambio", "datos": {"otro": 1}})",
         "tenants · cambio · "},
        {R"({"tabla": "tenants", "operacion": "baja", "datos": null})", "tenants · baja · "},
    };
    for (const auto &[entry, line] : cases)
        EXPECT_EQ(str(Business::auditFirstLine(Json::parse(entry))), line) << entry;

    // The expected text is worked out through the local zone of the machine, so the test holds
    // wherever it runs; the entry's milliseconds and offset must not disturb the reading.
    const QDateTime utc(QDate(2026, 3, 2), QTime(18, 5), Qt::UTC);
    const Json entry = Json{{"creado_en", "2026-03-02T18:05:00.123+00:00"}};
    EXPECT_EQ(str(Business::auditSecondLine(entry)),
              str(utc.toLocalTime().toString(u"dd/MM HH:mm"_s)));
}

TEST(DeleteBusiness, EmailMatchesTheSignedInUser)
{
    // What is typed is compared trimmed and without regard to case. An empty entry doesn't match
    // even an empty signed-in address, and with no signed-in address nothing matches, so the
    // deletion can't be confirmed by leaving the field blank.
    const std::tuple<const char *, std::optional<QString>, bool> cases[] = {
        {"  Dueno@Tienda.MX ", u"dueno@tienda.mx"_s, true},
        {"otro@tienda.mx", u"dueno@tienda.mx"_s, false},
        {"", std::optional<QString>(u""_s), false},
        {"dueno@tienda.mx", std::nullopt, false},
    };
    for (const auto &[typed, signedIn, matches] : cases)
        EXPECT_EQ(Business::deletionEmailMatches(QString::fromUtf8(typed), signedIn), matches)
            << typed;
}

TEST(ConfigImport, OpenedFiles)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(u"config.json"_s);
    const QString huge = dir.filePath(u"grande.json"_s);
    {
        // The files live in this inner block so that they are closed, and their contents written
        // out, before they are read below.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"formato": "pos-config", "negocio": "Café"})");
        QFile g(huge);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(R"({"formato": "pos-config", "x": ")");
        // Grows the file to 30 MB without writing that much. What it holds is an unfinished JSON
        // text, so getting the size message rather than the parse one shows that the size is
        // judged first.
        ASSERT_TRUE(g.resize(30 * 1024 * 1024));
    }
    const Business::ParsedConfigExport read = Business::readConfigExportFile(good);
    ASSERT_TRUE(read.document) << str(read.error);
    EXPECT_EQ((*read.document)["negocio"], "Café");
    const Business::ParsedConfigExport refused = Business::readConfigExportFile(huge);
    EXPECT_FALSE(refused.document);
    EXPECT_EQ(str(refused.error),
              "El archivo pesa más de 20 MB: no es una configuración exportada por este POS.");
    // A file that can't be opened yields no document instead of throwing.
    EXPECT_FALSE(Business::readConfigExportFile(dir.filePath(u"no_existe.json"_s)).document);
}

} // namespace
