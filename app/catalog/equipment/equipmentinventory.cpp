#include "catalog/equipment/equipmentinventory.h"

#include "core/errors/failures.h"
#include "core/format/money.h"
#include "core/format/uuid.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace {

using Rows = std::initializer_list<EquipmentTemplateRow>;

// The table is built on the first call and then lives until the program ends, so handing out a
// reference is fine. Its string_view keys and the char pointers in its rows point at string
// literals, which also live that long.
const std::map<std::string_view, QList<EquipmentTemplateRow>> &templateTable()
{
    // Each row gives name, brand, unit price and quantity in that order. The metal shelf row, for
    // example, is 6 pieces at 1800, which adds 10800 to the value in equipmentSummary.
    static const std::map<std::string_view, QList<EquipmentTemplateRow>> table{
        {"abarrotes", Rows{{"Refrigerador de bebidas 2 puertas", "Imbera", 28000, 1},
                           {"Congelador horizontal", "Torrey", 12500, 1},
                           {"Báscula electrónica 40 kg", "Torrey", 2300, 1},
                           {"Anaquel metálico 5 niveles", "Genérico", 1800, 6},
                           {"Lector de código de barras", "Honeywell", 1500, 1},
                           {"Impresora de tickets 80 mm", "Epson", 3500, 1},
                           {"Cajón de dinero", "Epson", 1200, 1},
                           {"Canastilla de plástico", "Genérico", 90, 10}}},
        {"papeleria", Rows{{"Fotocopiadora multifuncional", "Ricoh", 45000, 1},
                           {"Engargoladora", "GBC", 2500, 1},
                           {"Enmicadora", "Fellowes", 1800, 1},
                           {"Guillotina de papel", "Dahle", 1400, 1},
                           {"Computadora de escritorio", "HP", 12000, 1},
                           {"Impresora láser a color", "Brother", 7500, 1},
                           {"Vitrina de exhibición", "Genérico", 4200, 2}}},
        {"farmacia", Rows{{"Refrigerador para medicamentos", "Torrey", 15000, 1},
                          {"Anaquel para medicamentos", "Genérico", 2500, 8},
                          {"Termohigrómetro", "Steren", 450, 2},
                          {"Báscula con estadímetro", "Bame", 4800, 1},
                          {"Baumanómetro digital", "Omron", 900, 1},
                          {"Vitrina mostrador", "Genérico", 6000, 2}}},
        {"consultorio", Rows{{"Escritorio médico", "Genérico", 4500, 1},
                             {"Mesa de exploración", "Pisa", 9000, 1},
                             {"Baumanómetro aneroide", "Welch Allyn", 1800, 1},
                             {"Estetoscopio", "Littmann", 2800, 1},
                             {"Báscula clínica", "Bame", 4800, 1},
                             {"Estuche de diagnóstico", "Riester", 5500, 1},
                             {"Esterilizador", "Felisa", 7000, 1}}},
        {"escuela_manejo", Rows{{"Automóvil de prácticas doble pedal", "Nissan", 280000, 2},
                                {"Conos de señalización", "Genérico", 60, 20},
                                {"Simulador de manejo", "Genérico", 35000, 1},
                                {"Proyector para aula", "Epson", 9500, 1},
                                {"Pizarrón blanco", "Alfra", 1500, 1},
                                {"Sillas de aula", "Genérico", 450, 15}}},
        {"alberca", Rows{{"Bomba de filtrado", "Hayward", 14000, 1},
                         {"Filtro de arena", "Pentair", 12000, 1},
                         {"Calentador solar", "Genérico", 25000, 1},
                         {"Tablas de natación", "Speedo", 180, 20},
                         {"Flotadores tipo churro", "Genérico", 80, 20},
                         {"Silla de salvavidas", "Genérico", 8000, 1},
                         {"Aro salvavidas", "Genérico", 650, 2},
                         {"Botiquín de primeros auxilios", "Genérico", 900, 1}}},
        {"barberia", Rows{{"Silla de barbero", "Belmont", 12000, 3},
                          {"Máquina cortadora", "Wahl", 2200, 3},
                          {"Rasuradora de acabado", "Andis", 1500, 3},
                          {"Secadora de cabello", "BaBylissPRO", 1800, 2},
                          {"Espejo de pared", "Genérico", 1500, 3},
                          {"Esterilizador UV", "Genérico", 1200, 1},
                          {"Tijeras profesionales", "Jaguar", 900, 4},
                          {"Capa de corte", "Genérico", 150, 6}}},
        {"spa", Rows{{"Camilla de masaje", "Genérico", 5500, 2},
                     {"Vaporizador facial", "Genérico", 2500, 1},
                     {"Calentador de toallas", "Genérico", 2200, 1},
                     {"Juego de piedras calientes", "Genérico", 1500, 1},
                     {"Difusor de aromas", "Genérico", 600, 2},
                     {"Toallas", "Genérico", 120, 20},
                     {"Batas", "Genérico", 350, 10}}},
        {"gimnasio", Rows{{"Caminadora", "Life Fitness", 45000, 3},
                          {"Bicicleta fija", "Schwinn", 15000, 2},
                          {"Banco multiposición", "Genérico", 3500, 3},
                          {"Juego de mancuernas 2 a 25 kg", "Genérico", 18000, 1},
                          {"Rack de sentadillas", "Genérico", 12000, 1},
                          {"Discos olímpicos", "Genérico", 1200, 20},
                          {"Tapete de ejercicio", "Genérico", 250, 10}}},
        {"comida_rapida", Rows{{"Plancha para hamburguesas", "Coriat", 9500, 1},
                               {"Freidora de papas", "Migsa", 6500, 1},
                               {"Refrigerador vertical", "Imbera", 22000, 1},
                               {"Licuadora para malteadas", "Hamilton Beach", 3200, 1},
                               {"Mesa de acero inoxidable", "Genérico", 4500, 2},
                               {"Vitrina de dulces y botanas", "Genérico", 3800, 1},
                               {"Mesas y sillas para clientes", "Genérico", 1800, 4}}},
        {"autolavado", Rows{{"Hidrolavadora", "Kärcher", 9000, 2},
                            {"Aspiradora industrial", "Truper", 4500, 2},
                            {"Compresor de aire", "Truper", 6500, 1},
                            {"Pulidora", "Makita", 3200, 1},
                            {"Cubetas", "Genérico", 90, 6},
                            {"Toallas de microfibra", "Genérico", 45, 30}}},
    };
    return table;
}

// Joining both fields lets one search run across the end of the name and the start of the brand:
// "puertas imbera" finds the first row of "abarrotes". Only case is evened out, not accents, so
// "bascula" does not find "báscula".
QString lowerSearchText(const EquipmentArticle &article)
{
    return (Core::text(article, "nombre") + u' ' + Core::text(article, "marca")).toLower();
}

} // namespace

QString equipmentInventoryKey(const QString &tenantId)
{
    return u"inventario_local:"_s + tenantId;
}

QList<EquipmentTemplateRow> equipmentTemplates(const QString &businessType)
{
    // The map is keyed by string_view, so the UTF-8 bytes need an owner that outlives the lookup;
    // this local string is that owner.
    const std::string type = businessType.toStdString();
    const auto &table = templateTable();
    const auto found = table.find(type);
    // An unknown type yields an empty list, not an error, so a business of such a type simply
    // starts with no articles.
    return found == table.end() ? QList<EquipmentTemplateRow>{} : found->second;
}

// Every call creates new ids, so two calls for the same type give equal articles that cannot be
// matched by id. That is why the loader stores the very list it returns instead of building it
// again.
EquipmentList starterEquipment(const QString &businessType)
{
    EquipmentList list;
    for (const EquipmentTemplateRow &row : equipmentTemplates(businessType)) {
        EquipmentArticle article = Core::Json::object();
        article["id"] = Core::toStd(Core::newUuid());
        article["nombre"] = row.nombre;
        article["marca"] = row.marca;
        article["precio"] = row.precio; // kept as a floating number: 28000.0
        article["cantidad"] = row.cantidad;
        article["notas"] = "";
        list.append(std::move(article));
    }
    return list;
}

// This is a plain function, not a coroutine: it takes the tenant and business type out of the
// session right away and returns the other overload's task. The session is therefore not used once
// this call returns, but the store is held by reference and must outlive the task.
QCoro::Task<EquipmentList> loadEquipmentInventory(Core::LocalStore &store,
                                                  const Core::BusinessSession &session)
{
    return loadEquipmentInventory(store, Core::tenantId(session),
                                  Core::text(session.businessRow(), "giro_negocio"));
}

namespace {

// The stored list, read from memory; nothing when the business has none yet.
std::optional<EquipmentList> storedEquipment(const Core::LocalStore &store, const QString &tenantId)
{
    const QString key = equipmentInventoryKey(tenantId);
    const std::optional<QString> stored = store.getText(key);
    if (!stored)
        return std::nullopt;
    const std::optional<Core::Json> parsed = Core::parseJson(*stored);
    if (!parsed || !parsed->is_array())
        throw Core::LocalError(u"Leer el inventario"_s, key, u"no es una lista"_s);
    EquipmentList list;
    for (const Core::Json &element : *parsed)
        list.append(element.is_object() ? element : Core::Json::object());
    return list;
}

} // namespace

QCoro::Task<EquipmentList> loadEquipmentInventory(Core::LocalStore &store, QString tenantId,
                                                  QString businessType)
{
    if (std::optional<EquipmentList> stored = storedEquipment(store, tenantId))
        co_return std::move(*stored);
    EquipmentList starter = starterEquipment(businessType);
    co_await saveEquipmentInventory(store, tenantId, starter);
    co_return starter;
}

QCoro::Task<EquipmentList>
updateEquipmentInventory(Core::LocalStore &store, QString tenantId, QString businessType,
                         std::function<EquipmentList(EquipmentList)> change)
{
    // Read, change and the in-memory write happen here, before anything is awaited.
    std::optional<EquipmentList> stored = storedEquipment(store, tenantId);
    EquipmentList changed = change(stored ? std::move(*stored) : starterEquipment(businessType));
    auto saving = saveEquipmentInventory(store, tenantId, changed);
    co_await saving;
    co_return changed;
}

// Like the session overload of the load, this reads the tenant id at once and passes the task on,
// so the session need not live until the write is done.
QCoro::Task<> saveEquipmentInventory(Core::LocalStore &store, const Core::BusinessSession &session,
                                     EquipmentList articles)
{
    return saveEquipmentInventory(store, Core::tenantId(session), std::move(articles));
}

QCoro::Task<> saveEquipmentInventory(Core::LocalStore &store, QString tenantId,
                                     EquipmentList articles)
{
    Core::Json list = Core::Json::array();
    // Moving the articles out is possible because the list was taken by value. The non-const loop
    // detaches a shared QList first, so a caller's copy keeps its contents.
    for (EquipmentArticle &article : articles)
        list.push_back(std::move(article));
    // The text replaces the whole list under the key, so callers must pass every article that
    // should remain, not just the changed ones.
    co_await store.setText(equipmentInventoryKey(tenantId), Core::dumpJson(list));
}

// Builds the result article by article and leaves its input untouched, which
// decrementLocalArticles relies on to compare the lists before and after.
EquipmentList consumeReplacedArticles(const EquipmentList &articles, const ConsumptionMap &consumed)
{
    EquipmentList result;
    for (const EquipmentArticle &article : articles) {
        const auto charged = consumed.constFind(Core::text(article, "id"));
        if (charged == consumed.constEnd()) {
            // An article that was not charged is copied as it is, without rounding its quantity.
            result.append(article);
            continue;
        }
        // With a quantity of 6, charging 2.5 leaves 3.5, which is stored as 4. Charging 6 or more
        // leaves zero or less, so the article is skipped and no negative quantity is ever stored.
        const double remaining = Core::number(article, "cantidad") - charged.value();
        if (remaining <= 0)
            continue;
        EquipmentArticle kept = article;
        kept["cantidad"] = static_cast<qint64>(std::round(remaining));
        result.append(std::move(kept));
    }
    return result;
}

// The ids and quantities are taken by value because the coroutine suspends while loading and
// saving, and must not depend on variables of the caller by then.
QCoro::Task<> decrementLocalArticles(Core::LocalStore &store, QString tenantId,
                                     QString businessType, ConsumptionMap consumed)
{
    // Returning here also avoids the load, which would otherwise create and store a starter list
    // for a business that has none yet.
    if (consumed.isEmpty())
        co_return;
    const EquipmentList before = co_await loadEquipmentInventory(store, tenantId, businessType);
    const EquipmentList after = consumeReplacedArticles(before, consumed);
    // The shorter list is saved before any picture is deleted. If the save throws, the stored
    // articles still have their pictures.
    co_await saveEquipmentInventory(store, tenantId, after);
    // An article is used up when its id is in the old list but not in the new one. The set makes
    // that test a single lookup for each old article.
    QSet<QString> keptIds;
    for (const EquipmentArticle &article : after)
        keptIds.insert(Core::text(article, "id"));
    for (const EquipmentArticle &article : before) {
        if (!keptIds.contains(Core::text(article, "id")))
            Core::deleteLocalPhoto(articlePicture(article), &store);
    }
}

// The search text is lowered once, to match the lowered article text. An empty search is contained
// in every text and so shows the whole list.
EquipmentList filterEquipment(const EquipmentList &articles, const QString &search)
{
    const QString needle = search.toLower();
    EquipmentList shown;
    for (const EquipmentArticle &article : articles) {
        if (lowerSearchText(article).contains(needle))
            shown.append(article);
    }
    return shown;
}

QString equipmentSummary(const EquipmentList &articles)
{
    double value = 0;
    // The value counts pieces while the number in front counts articles: 6 shelves at 1800 and one
    // scale at 2300 give 2 articles worth 13100.
    for (const EquipmentArticle &article : articles)
        value += Core::number(article, "precio") * Core::number(article, "cantidad");
    return QString::number(articles.size()) + u" artículos · valor "_s + Core::formatMoney(value) +
           u" · guardado solo en este equipo"_s;
}

EquipmentList withArticleStored(EquipmentList articles, const EquipmentArticle &article)
{
    // The id alone decides between replacing and adding, so renaming an article does not create a
    // second one. A new article needs its own id before it gets here, or it would take the place
    // of another with the same id.
    const QString id = Core::text(article, "id");
    const auto same =
        std::find_if(articles.begin(), articles.end(),
                     [&](const EquipmentArticle &a) { return Core::text(a, "id") == id; });
    if (same != articles.end())
        *same = article;
    else
        articles.append(article);
    // Sorting after each change puts a new or renamed article in its place. The stable sort keeps
    // articles whose names differ only in case in their previous order. Names compare by character
    // code, not by the rules of a language.
    std::stable_sort(
        articles.begin(), articles.end(), [](const EquipmentArticle &a, const EquipmentArticle &b) {
            return Core::text(a, "nombre").toLower() < Core::text(b, "nombre").toLower();
        });
    return articles;
}

// A missing picture and an empty picture text both come back as nothing, so callers have a single
// case to test.
std::optional<QString> articlePicture(const EquipmentArticle &article)
{
    std::optional<QString> picture = Core::maybeText(article, "imagen");
    if (picture && picture->isEmpty())
        return std::nullopt;
    return picture;
}

} // namespace Catalog
