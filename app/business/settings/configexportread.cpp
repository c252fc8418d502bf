/*
 * Gathers what an export needs from the backend and this device, then hands it to
 * buildConfigExport. The reads are started together and awaited one after another, so the wait is
 * about that of the slowest and not the sum. A read that throws ends the task before the document
 * is built, so there is never a partial export. The backend and the store are held by reference,
 * and the store is used again after the waits, so both must outlive the task.
 */
#include "business/settings/configexportread.h"

#include "business/settings/configexport.h"
#include "catalog/equipment/equipmentinventory.h"
#include "catalog/social/sociallinksstore.h"
#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"

using namespace Qt::StringLiterals;

namespace Business {

namespace {

// Every row of `table` of the business with `columns`, active only when asked, in `order` then id.
QCoro::Task<Core::Json> readAll(Backend::BackendClient &backend, QString table, QString columns,
                                QString tenant, bool activeOnly, QString order)
{
    // The captures are copies, so the builder can be moved into the paging call and still make the
    // same query whenever it is called.
    auto build = [table, columns, tenant, activeOnly, order] {
        Backend::Query query(table);
        query.select(columns).eq(u"tenant_id"_s, tenant);
        if (activeOnly)
            query.eq(u"activo"_s, true);
        if (!order.isEmpty())
            query.order(order);
        // The id comes last to settle ties: rows with equal names would otherwise have no fixed
        // order and could be repeated or missed between pages.
        query.order(u"id"_s);
        return query;
    };
    auto reading = Backend::fetchAllPages(backend, std::move(build));
    co_return co_await reading;
}

} // namespace

QCoro::Task<Core::Json> readConfigExportData(Backend::BackendClient &backend,
                                             Core::LocalStore &store,
                                             Core::SharedBusinessSession session, QDateTime now)
{
    const QString tenant = Core::tenantId(*session);
    Backend::Query business(u"tenants"_s);
    business.select(u"configuracion,giro_negocio"_s).eq(u"id"_s, tenant).single();
    auto businessRead = backend.run(std::move(business));
    auto categoriesRead =
        readAll(backend, u"categorias"_s, u"id,nombre"_s, tenant, false, u"nombre"_s);
    auto productsRead = readAll(backend, u"productos"_s,
                                u"id,nombre,codigo_barras,sku,descripcion,categoria,unidad,precio,"
                                "costo,inventariable,existencia_minima,atributos"_s,
                                tenant, true, u"nombre"_s);
    // The id is read although the export leaves it out: buildConfigExport needs it to turn the
    // memberships' covered ids into names. The resources' id serves in the same way to find their
    // hours.
    auto servicesRead =
        readAll(backend, u"servicios"_s,
                u"id,nombre,descripcion,duracion_minutos,precio,categoria,atributos,color"_s,
                tenant, true, u"nombre"_s);
    auto membershipsRead =
        readAll(backend, u"membresias"_s,
                u"id,nombre,tipo,duracion_dias,sesiones_incluidas,precio,servicios_cubiertos"_s,
                tenant, true, {});
    auto resourcesRead =
        readAll(backend, u"recursos"_s, u"id,nombre,tipo,color"_s, tenant, true, u"nombre"_s);
    // by weekday, so a resource's hours read the same in every business they are copied into
    auto hoursRead =
        readAll(backend, u"disponibilidad_recurso"_s,
                u"id,recurso_id,dia_semana,hora_inicio,hora_fin"_s, tenant, false, u"dia_semana"_s);
    // Uses the type held by the session, since the fresh business row is still being read at this
    // point.
    auto articlesRead = Catalog::loadEquipmentInventory(
        store, tenant, Core::text(session->businessRow(), "giro_negocio"));

    ConfigExportSource source;
    const Core::Json row = co_await businessRead;
    source.categoryNames = co_await categoriesRead;
    source.products = co_await productsRead;
    source.services = co_await servicesRead;
    source.memberships = co_await membershipsRead;
    source.resources = co_await resourcesRead;
    source.scheduleRows = co_await hoursRead;
    const Catalog::EquipmentList articles = co_await articlesRead;

    source.exportedAt = now;
    source.businessName = Core::businessName(*session);
    source.businessType = Core::text(row, "giro_negocio");
    // The default covers a missing key only; a stored null passes through and becomes {} in
    // buildConfigExport.
    source.configuration = row.value("configuracion", Core::Json::object());
    source.localArticles = Core::Json::array();
    for (const Catalog::EquipmentArticle &article : articles)
        source.localArticles.push_back(article);
    source.socialLinks = Core::Json::object();
    const Catalog::SocialLinks links = Catalog::SocialLinksStore(store).loadSocialLinks(tenant);
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        source.socialLinks[Core::toStd(it.key())] = Core::toStd(it.value());
    co_return buildConfigExport(source);
}

} // namespace Business
