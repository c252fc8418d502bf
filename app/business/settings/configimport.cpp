/*
 * Imports an exported configuration in two stages. checkConfigImport turns the document into a
 * plan and refuses bad data without writing anything; importConfiguration then carries the plan
 * out, one awaited step after another. There is no transaction around the steps, so a failure
 * leaves the earlier ones in place, and rows are matched by name to avoid adding them twice. The
 * order matters: the type precedes the configuration, and services precede the memberships that
 * refer to them. A ProgressCounter kept by the import follows the steps and reports to the
 * caller's sink.
 */
#include "business/settings/configimport.h"

#include "business/settings/configexport.h"
#include "catalog/equipment/equipmentinventory.h"
#include "catalog/social/sociallinksstore.h"
#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"
#include "core/errors/failures.h"
#include "core/format/uuid.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <string_view>

using namespace Qt::StringLiterals;

namespace Business {

namespace {

// The fields kept from a local article; its id is not among them, since the import makes a new
// one.
inline constexpr std::initializer_list<const char *> ArticleKeys{"nombre", "marca", "precio",
                                                                 "cantidad", "notas"};

// The name is what rows are matched by, so a row without one as text can't be imported. A blank
// text still counts as a name here.
bool hasTextName(const Core::Json &row)
{
    return row.is_object() && row.contains("nombre") && row["nombre"].is_string();
}

// A list part of the document: absent or null is empty; anything but a list refuses the file.
bool readList(const Core::Json &document, const char *key, Core::Json *out)
{
    *out = Core::Json::array();
    // The output is already an empty list by now, so an absent part needs no handling by the
    // caller. The document must be an object, which checkConfigImport makes sure of before the
    // first call.
    const auto found = document.find(key);
    if (found == document.end() || found->is_null())
        return true;
    if (!found->is_array())
        return false;
    *out = *found;
    return true;
}

// Whether `value` is of the kind the backend's column `key` holds (a key of no known kind passes).
bool holdsItsKind(std::string_view key, const Core::Json &value)
{
    static const std::initializer_list<std::string_view> Numbers{
        "precio",        "costo",      "existencia_minima", "duracion_minutos",
        "duracion_dias", "dia_semana", "sesiones_incluidas"};
    static const std::initializer_list<std::string_view> Texts{
        "nombre", "codigo_barras", "sku",   "descripcion", "categoria",
        "unidad", "tipo",          "color", "hora_inicio", "hora_fin"};
    // Kinds are strict: a price of 120 or 99.5 passes, the text "120" does not. Null needs no
    // case, because pickPresentFields has already dropped such keys.
    if (std::find(Numbers.begin(), Numbers.end(), key) != Numbers.end())
        return value.is_number();
    if (std::find(Texts.begin(), Texts.end(), key) != Texts.end())
        return value.is_string();
    if (key == "inventariable")
        return value.is_boolean();
    if (key == "atributos")
        return value.is_object();
    // Lets through the lists the plan adds itself, "servicios" and "horario", which are not
    // columns of their rows.
    return true;
}

// The first key of `row` whose value the backend would refuse for its column, or nothing.
std::optional<QString> unreadableKey(const Core::Json &row)
{
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (!holdsItsKind(it.key(), it.value()))
            return Core::fromStd(it.key());
    }
    return std::nullopt;
}

// Refuses the file when a row to be written holds a value its column can't take: found before
// the first write, instead of stopping the import halfway with the database's own words.
QString firstUnreadableRow(const ConfigImportPlan &plan)
{
    // The parts whose values have a column kind to be checked against. Local articles are not
    // among them, as they are stored on this device and not in the backend.
    const std::pair<const Core::Json *, const char *> parts[] = {
        {&plan.products, "el producto"},
        {&plan.services, "el servicio"},
        {&plan.memberships, "la membresía"},
        {&plan.resources, "el recurso"}};
    for (const auto &[rows, what] : parts) {
        for (const Core::Json &row : *rows) {
            std::optional<QString> key = unreadableKey(row);
            // Only resources have hours; for the other parts the default gives an empty list. A
            // bad key of the row itself wins over one in its hours, and in both cases the message
            // names the row.
            for (const Core::Json &hour : row.value("horario", Core::Json::array())) {
                if (!key)
                    key = unreadableKey(hour);
            }
            // The three texts are filled in by one call, so a name that itself contains "%3" is
            // not taken for a placeholder.
            if (key)
                return u"No se importó la configuración: %1 \"%2\" tiene un dato que no se "
                       "puede leer (%3)."_s.arg(QString::fromUtf8(what), Core::text(row, "nombre"),
                                                *key);
        }
    }
    return {};
}

// Rows without a text name are dropped silently and do not refuse the file: of {"nombre": "Gel",
// "id": 4} and {"precio": 5}, only {"nombre": "Gel"} remains.
Core::Json cleanRows(const Core::Json &rows, std::initializer_list<const char *> keys)
{
    Core::Json out = Core::Json::array();
    for (const Core::Json &row : rows) {
        if (hasTextName(row))
            out.push_back(pickPresentFields(row, keys));
    }
    return out;
}

// Anything but a string reads as empty, so callers that must tell the two apart check the kind
// first.
QString jsonText(const Core::Json &value)
{
    return value.is_string() ? Core::fromStd(value.get<std::string>()) : QString();
}

// There is no filter on active rows, so a product that was switched off still counts as existing
// and is not added again. The order by id keeps the pages consistent.
QCoro::Task<QStringList> existingNames(Backend::BackendClient &backend, QString table,
                                       QString tenant)
{
    auto reading = Backend::fetchAllPages(backend, [table, tenant] {
        Backend::Query query(table);
        query.select(u"id,nombre"_s).eq(u"tenant_id"_s, tenant).order(u"id"_s);
        return query;
    });
    const Core::Json rows = co_await reading;
    QStringList names;
    for (const Core::Json &row : rows)
        names.append(Core::text(row, "nombre"));
    co_return names;
}

// Sets the owner of a row just before it is written. The plan's rows carry no tenant of their own,
// because only the listed export keys were picked from the file.
Core::Json withTenant(Core::Json row, const QString &tenant)
{
    row["tenant_id"] = Core::toStd(tenant);
    return row;
}

// The numbers are grouped the Mexican way, so 12500 of 30000 reads "12,500 de 30,000".
QString doneOfTotal(ImportProgress progress)
{
    const QLocale locale(QLocale::Spanish, QLocale::Mexico);
    return u"%1 de %2"_s.arg(locale.toString(progress.done), locale.toString(progress.total));
}

// Counts what the import has done and tells the sink after each step.
class ProgressCounter
{
public:
    // Tells the sink at once, so it knows the total at zero done, before the first request.
    ProgressCounter(ImportProgressSink sink, int total) : m_sink(std::move(sink))
    {
        m_progress.total = total;
        tell();
    }
    void add(qsizetype count)
    {
        // A step that had nothing to skip or write is not reported.
        if (count <= 0)
            return;
        m_progress.done += int(count);
        tell();
    }

private:
    void tell() const
    {
        // The sink may be empty; the import then runs without reporting.
        if (m_sink)
            m_sink(m_progress);
    }

    ImportProgressSink m_sink;
    ImportProgress m_progress;
};

// The rows the business has no name of yet, in batches of ImportBatchSize, each counted once it
// is written; the rows skipped count when the names have been read.
QCoro::Task<Core::Json> insertNewInBatches(Backend::BackendClient &backend, QString table,
                                           QString tenant, Core::Json rows,
                                           ProgressCounter *progress)
{
    auto reading = existingNames(backend, table, tenant);
    const Core::Json newRows = newItemsByName(co_await reading, rows);
    // Rows that already exist count as done, otherwise the counter could not reach its total. With
    // 10 rows of which 4 are known, 4 are added here and 6 as their batches are written.
    progress->add(qsizetype(rows.size() - newRows.size()));
    for (Core::Json batch : inBatches(newRows, ImportBatchSize)) {
        // Taken before the batch is moved into the query, after which its size can't be relied on.
        const qsizetype count = qsizetype(batch.size());
        for (Core::Json &row : batch)
            row = withTenant(std::move(row), tenant);
        Backend::Query query(table);
        query.insert(std::move(batch));
        // Each batch is a request of its own: if the third fails, the first two stay written and
        // counted.
        co_await backend.run(std::move(query));
        progress->add(count);
    }
    co_return newRows;
}

} // namespace

// The form in which names are compared, never the one that is stored: " Corte " and "CORTE" are
// the same name.
QString normalizedName(const QString &name)
{
    return name.trimmed().toLower();
}

CheckedConfigImport checkConfigImport(const Core::Json &document)
{
    const QString notOurs = u"El archivo no es una configuración exportada por este POS."_s;
    if (!document.is_object())
        return {std::nullopt, notOurs};
    ConfigImportPlan plan;

    // An absent or null type leaves the plan's type unset, and the import then keeps the
    // business's own. A type that is present but not text refuses the file.
    if (const auto giro = document.find("giro"); giro != document.end() && !giro->is_null()) {
        if (!giro->is_string())
            return {std::nullopt, notOurs};
        plan.businessType = jsonText(*giro);
    }
    if (const auto config = document.find("configuracion");
        config != document.end() && !config->is_null()) {
        if (!config->is_object())
            return {std::nullopt, notOurs};
        plan.configuration = *config;
    }

    Core::Json categories, products, services, memberships, resources, articles;
    // One part of the wrong kind refuses the whole file, since nothing has been written yet and
    // nothing has to be undone.
    if (!readList(document, "categorias", &categories) ||
        !readList(document, "productos", &products) ||
        !readList(document, "servicios", &services) ||
        !readList(document, "membresias", &memberships) ||
        !readList(document, "recursos", &resources) ||
        !readList(document, "inventario_local", &articles))
        return {std::nullopt, notOurs};

    for (const Core::Json &name : categories) {
        // Trimming only tests for a blank name; the name itself is kept as written in the file.
        if (name.is_string() && !jsonText(name).trimmed().isEmpty())
            plan.categoryNames.append(jsonText(name));
    }
    plan.products = cleanRows(products, ExportProductKeys);
    plan.services = cleanRows(services, ExportServiceKeys);
    // Covered services stay as names in the plan. Their ids are known only after the import has
    // written the services, so importConfiguration resolves them then.
    for (const Core::Json &row : memberships) {
        if (!hasTextName(row))
            continue;
        Core::Json out = pickPresentFields(row, ExportMembershipKeys);
        Core::Json covered = Core::Json::array();
        if (row.contains("servicios") && row["servicios"].is_array()) {
            for (const Core::Json &name : row["servicios"]) {
                if (name.is_string())
                    covered.push_back(name);
            }
        }
        // Set even when the list is empty: importConfiguration reads the key from a constant row,
        // where it must exist. The same holds for "horario" on the resources below.
        out["servicios"] = std::move(covered);
        plan.memberships.push_back(std::move(out));
    }
    for (const Core::Json &row : resources) {
        if (!hasTextName(row))
            continue;
        Core::Json out = pickPresentFields(row, ExportResourceKeys);
        Core::Json hours = Core::Json::array();
        if (row.contains("horario") && row["horario"].is_array()) {
            for (const Core::Json &entry : row["horario"]) {
                if (entry.is_object())
                    hours.push_back(pickPresentFields(entry, ExportScheduleKeys));
            }
        }
        out["horario"] = std::move(hours);
        plan.resources.push_back(std::move(out));
    }

    if (const auto links = document.find("redes_sociales");
        links != document.end() && links->is_object()) {
        // Only these three networks are taken over, and a value that is not text reads as empty.
        // Unlike the lists above, links of the wrong kind are passed over without refusing the
        // file.
        const Catalog::SocialLinks normalised =
            Catalog::socialLinksFromFields(jsonText(links->value("whatsapp", Core::Json())),
                                           jsonText(links->value("facebook", Core::Json())),
                                           jsonText(links->value("instagram", Core::Json())));
        for (auto it = normalised.cbegin(); it != normalised.cend(); ++it)
            plan.socialLinks[Core::toStd(it.key())] = Core::toStd(it.value());
    }
    plan.localArticles = cleanRows(articles, ArticleKeys);
    // Runs last because it looks at the cleaned rows: a bad value under a key that is not imported
    // does not refuse the file.
    if (QString unreadable = firstUnreadableRow(plan); !unreadable.isEmpty())
        return {std::nullopt, std::move(unreadable)};
    return {std::move(plan), {}};
}

Core::Json newItemsByName(const QStringList &knownNames, const Core::Json &rows)
{
    QSet<QString> seen;
    for (const QString &name : knownNames)
        seen.insert(normalizedName(name));
    Core::Json added = Core::Json::array();
    if (!rows.is_array())
        return added;
    for (const Core::Json &row : rows) {
        const QString name = normalizedName(Core::text(row, "nombre"));
        if (seen.contains(name))
            continue;
        // Remembering the added names also removes repeats within the file, where the first row
        // wins. With Corte known, the rows " corte ", "Tinte" and "TINTE" yield only "Tinte".
        seen.insert(name);
        added.push_back(row);
    }
    return added;
}

QList<Core::Json> inBatches(const Core::Json &rows, int size)
{
    QList<Core::Json> batches;
    // A size of zero or less could never fill a batch, so it yields none instead of a single
    // oversized one.
    if (!rows.is_array() || size <= 0)
        return batches;
    Core::Json batch = Core::Json::array();
    for (const Core::Json &row : rows) {
        batch.push_back(row);
        if (int(batch.size()) == size) {
            batches.append(std::move(batch));
            // The moved-from value must be made an empty list again before the next row is added.
            batch = Core::Json::array();
        }
    }
    // The remainder: 7 rows by 3 give batches of 3, 3 and 1, while 6 rows give two and no empty
    // third.
    if (!batch.empty())
        batches.append(std::move(batch));
    return batches;
}

QString importProgressText(ImportProgress progress)
{
    return u"Importando: "_s + doneOfTotal(progress);
}

QString importStoppedNote(ImportProgress progress)
{
    // When nothing was done there is nothing to explain, and the caller gets an empty text.
    if (progress.done <= 0)
        return {};
    return u"Se avanzó "_s + doneOfTotal(progress) +
           u" antes de la falla: lo importado se queda y, si importas de nuevo, solo se agrega lo "
           "que falta."_s;
}

// The session, plan and sink are taken by value and live as long as the task; the backend and the
// store are references and must outlive it.
QCoro::Task<QString> importConfiguration(Backend::BackendClient &backend, Core::LocalStore &store,
                                         Core::SharedBusinessSession session, ConfigImportPlan plan,
                                         ImportProgressSink sink)
{
    const QString tenant = Core::tenantId(*session);
    const QString currentType = Core::text(session->businessRow(), "giro_negocio");
    const bool typeChanges = plan.businessType && *plan.businessType != currentType;
    // The total must match what the steps below add, or the count would not end at it. With a type
    // change, 2 categories, 3 products, 1 service, 1 resource and 4 articles it is 1 + 1 + 2 + 3 +
    // 1 + 1 + 4 = 13. Social links are not counted.
    ProgressCounter progress(
        std::move(sink), int((typeChanges ? 1 : 0) + 1 + plan.categoryNames.size() +
                             plan.products.size() + plan.services.size() + plan.memberships.size() +
                             plan.resources.size() + plan.localArticles.size()));

    if (typeChanges) {
        Core::Json params = Core::Json::object();
        params["p_tenant_id"] = Core::toStd(tenant);
        params["p_giro"] = Core::toStd(*plan.businessType);
        co_await backend.rpc(u"cambiar_giro"_s, std::move(params));
        progress.add(1);
    }

    {
        // Written after the type change, so the file's configuration is the one that remains even
        // if that change touches it too.
        Core::Json changes = Core::Json::object();
        changes["configuracion"] = plan.configuration;
        Backend::Query query(u"tenants"_s);
        // Asking for the id back is what shows whether a row was changed at all; without it a
        // refused update would look like a success.
        query.update(std::move(changes)).eq(u"id"_s, tenant).select(u"id"_s);
        const Core::Json rows = co_await backend.run(std::move(query));
        if (!rows.is_array() || rows.empty())
            throw Core::PlainMessage(
                u"No se importó la configuración: no tienes permiso para cambiarla en este negocio."_s);
        progress.add(1);
    }

    if (!plan.categoryNames.isEmpty()) {
        Core::Json rows = Core::Json::array();
        for (const QString &name : plan.categoryNames)
            rows.push_back(withTenant(Core::Json{{"nombre", Core::toStd(name)}}, tenant));
        Backend::Query query(u"categorias"_s);
        // Conflicts are judged on tenant and name together, so other businesses may have
        // categories of the same name.
        query.upsert(std::move(rows), {u"tenant_id,nombre"_s, true});
        co_await backend.run(std::move(query));
        progress.add(plan.categoryNames.size());
    }

    // The helper receives a pointer to the counter, which stays valid because it is awaited here
    // while this task's locals live.
    auto addingProducts =
        insertNewInBatches(backend, u"productos"_s, tenant, plan.products, &progress);
    const Core::Json newProducts = co_await addingProducts;
    auto addingServices =
        insertNewInBatches(backend, u"servicios"_s, tenant, plan.services, &progress);
    const Core::Json newServices = co_await addingServices;

    QHash<QString, QString> serviceIds;
    {
        // All services are read again, not just the new ones, because a membership may cover a
        // service that existed before the import.
        auto reading = Backend::fetchAllPages(backend, [tenant] {
            Backend::Query query(u"servicios"_s);
            query.select(u"id,nombre"_s).eq(u"tenant_id"_s, tenant).order(u"id"_s);
            return query;
        });
        const Core::Json rows = co_await reading;
        for (const Core::Json &row : rows)
            serviceIds.insert(Core::text(row, "nombre"), Core::text(row, "id"));
    }

    const Core::Json newMemberships =
        newItemsByName(co_await existingNames(backend, u"membresias"_s, tenant), plan.memberships);
    progress.add(qsizetype(plan.memberships.size() - newMemberships.size()));
    if (!newMemberships.empty()) {
        Core::Json rows = Core::Json::array();
        for (const Core::Json &membership : newMemberships) {
            Core::Json row = membership;
            Core::Json ids = Core::Json::array();
            for (const Core::Json &name : membership["servicios"]) {
                const auto id = serviceIds.constFind(jsonText(name));
                // A name without a service in this business is left out: ["Corte", "Tinte"] with
                // only Corte present gives one id.
                if (id != serviceIds.constEnd())
                    ids.push_back(Core::toStd(*id));
            }
            // "servicios" holds names and belongs to the file format; the row takes the ids under
            // "servicios_cubiertos" instead, or null when none was found.
            row.erase("servicios");
            row["servicios_cubiertos"] = ids.empty() ? Core::Json() : std::move(ids);
            rows.push_back(withTenant(std::move(row), tenant));
        }
        Backend::Query query(u"membresias"_s);
        query.insert(std::move(rows));
        co_await backend.run(std::move(query));
        progress.add(qsizetype(newMemberships.size()));
    }

    const Core::Json newResources =
        newItemsByName(co_await existingNames(backend, u"recursos"_s, tenant), plan.resources);
    progress.add(qsizetype(plan.resources.size() - newResources.size()));
    // Resources are inserted one at a time because the hours of each need the id the backend gave
    // to it.
    for (const Core::Json &resource : newResources) {
        Core::Json row = resource;
        row.erase("horario");
        row = withTenant(std::move(row), tenant);
        // The file names no branch, so new resources go to the session's current one.
        row["sucursal_id"] = Core::toStd(session->branchId());
        Backend::Query query(u"recursos"_s);
        query.insert(std::move(row)).select(u"id"_s).single();
        const Core::Json created = co_await backend.run(std::move(query));
        const QString resourceId = Core::text(created, "id");
        // Skips a request that would insert no rows; the resource still counts as done.
        if (resource["horario"].empty()) {
            progress.add(1);
            continue;
        }
        Core::Json hours = Core::Json::array();
        for (Core::Json entry : resource["horario"]) {
            entry = withTenant(std::move(entry), tenant);
            entry["recurso_id"] = Core::toStd(resourceId);
            hours.push_back(std::move(entry));
        }
        Backend::Query hoursQuery(u"disponibilidad_recurso"_s);
        hoursQuery.insert(std::move(hours));
        co_await backend.run(std::move(hoursQuery));
        // A resource is one step together with its hours, so it counts only after both are
        // written.
        progress.add(1);
    }

    // A file without links leaves those saved on this device untouched.
    if (!plan.socialLinks.empty()) {
        Catalog::SocialLinks links;
        for (auto it = plan.socialLinks.begin(); it != plan.socialLinks.end(); ++it)
            links.insert(Core::fromStd(it.key()), jsonText(it.value()));
        Catalog::SocialLinksStore socialStore(store);
        co_await socialStore.saveSocialLinks(tenant, std::move(links));
    }

    // The stored list is saved as a whole further down, so the existing articles are loaded first
    // and the new ones appended to them.
    Catalog::EquipmentList articles =
        co_await Catalog::loadEquipmentInventory(store, tenant, currentType);
    QStringList articleNames;
    for (const Catalog::EquipmentArticle &article : articles)
        articleNames.append(Core::text(article, "nombre"));
    const Core::Json newArticles = newItemsByName(articleNames, plan.localArticles);
    progress.add(qsizetype(plan.localArticles.size() - newArticles.size()));
    if (!newArticles.empty()) {
        for (Core::Json article : newArticles) {
            // The plan's articles have no id, as neither the export nor the cleaning keeps one.
            article["id"] = Core::toStd(Core::newUuid());
            articles.append(std::move(article));
        }
        co_await Catalog::saveEquipmentInventory(store, tenant, std::move(articles));
        progress.add(qsizetype(newArticles.size()));
    }

    co_return u"Importado: %1 categorías, %2 productos, %3 servicios, %4 membresías, %5 recursos y %6 artículos de inventario nuevos."_s
        .arg(plan.categoryNames.size())
        .arg(newProducts.size())
        .arg(newServices.size())
        .arg(newMemberships.size())
        .arg(newResources.size())
        .arg(newArticles.size());
}

} // namespace Business
