/*
 * Builds one backend query per request from a table name, a tenant or row id and the given values,
 * and passes photo work to the photo sync with its arguments unchanged. Lists go through paging
 * helpers that take a builder function instead of a finished query; writes and the stock check run
 * a single query directly. Nothing is cached or caught here, so a failed query or photo step
 * reaches the awaiting caller as an exception.
 */
#include "catalog/items/catalogrepository.h"

#include "catalog/photos/catalogphotosync.h"
#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"

using namespace Qt::StringLiterals;

namespace Catalog {

// The lists are read page by page: a hosted server caps the rows of one answer, and a partial set
// of names would compute wrong photo names and rename photos that should stay.
QCoro::Task<Core::Json> BackendCatalogRepository::loadRows(CatalogSection section)
{
    const QString tenant = Core::tenantId(*section.session);
    // The builder holds its own copies of the section and tenant, so it stays valid while the
    // paging helper is suspended between answers.
    std::function<Backend::Query()> build = [section, tenant] {
        Backend::Query query(section.table);
        query.select(section.selectList).eq(u"tenant_id"_s, tenant);
        // `->>` yields the member as text, so the flag is compared with the text "true", not with
        // a boolean. In SQL a comparison with null is not true, so excluding menu rows needs the
        // extra null test; without it rows that lack the flag would vanish too.
        if (section.menuFilter == MenuFilter::OnlyMenu)
            query.eq(u"atributos->>menu"_s, u"true"_s);
        else if (section.menuFilter == MenuFilter::ExcludeMenu)
            query.anyOf({Backend::Condition::isNull(u"atributos->>menu"_s),
                         Backend::Condition::neq(u"atributos->>menu"_s, u"true"_s)});
        // The id settles ties between equal names. Without it such rows could change places
        // between two pages, and one would be read twice while another was missed.
        query.order(u"nombre"_s).order(u"id"_s);
        return query;
    };
    co_return co_await Backend::fetchAllPages(m_backend, std::move(build));
}

QCoro::Task<Core::Json> BackendCatalogRepository::loadIdNames(QString table, QString tenantId)
{
    // No order is set for this read, so callers must not count on name order.
    std::function<Backend::Query()> build = [table, tenantId] {
        Backend::Query query(table);
        query.select(u"id, nombre"_s).eq(u"tenant_id"_s, tenantId);
        return query;
    };
    co_return co_await Backend::fetchAllPagesByKey(m_backend, std::move(build));
}

QCoro::Task<QStringList> BackendCatalogRepository::activeNames(QString table, QString tenantId)
{
    std::function<Backend::Query()> build = [table, tenantId] {
        Backend::Query query(table);
        query.select(u"nombre"_s)
            .eq(u"tenant_id"_s, tenantId)
            .eq(u"activo"_s, true)
            .order(u"nombre"_s)
            .order(u"id"_s);
        return query;
    };
    const Core::Json rows = co_await Backend::fetchAllPages(m_backend, std::move(build));
    QStringList names;
    // One entry per row: equal names of different rows stay in the list as duplicates.
    for (const auto &row : rows)
        names << Core::text(row, "nombre");
    co_return names;
}

QCoro::Task<QString> BackendCatalogRepository::insert(QString table, Core::Json row)
{
    Backend::Query query(table);
    // single() asks for one object instead of a list, which is why the id can be read straight
    // from the answer below.
    query.insert(std::move(row)).select(u"id"_s).single();
    const Core::Json inserted = co_await m_backend.run(std::move(query));
    co_return Core::text(inserted, "id");
}

QCoro::Task<> BackendCatalogRepository::update(QString table, QString id, Core::Json values)
{
    Backend::Query query(table);
    query.update(std::move(values)).eq(u"id"_s, id);
    co_await m_backend.run(std::move(query));
}

QCoro::Task<> BackendCatalogRepository::remove(QString table, QString id)
{
    Backend::Query query(table);
    query.remove().eq(u"id"_s, id);
    co_await m_backend.run(std::move(query));
}

QCoro::Task<bool> BackendCatalogRepository::hasStockMovements(QString productId)
{
    Backend::Query query(u"movimientos_inventario"_s);
    // One row is enough to prove that movements exist, so the rest are not fetched.
    query.select(u"id"_s).eq(u"producto_id"_s, productId).limit(1);
    const Core::Json rows = co_await m_backend.run(std::move(query));
    // An answer that is not a list counts as no movements.
    co_return rows.is_array() && !rows.empty();
}

QCoro::Task<IdTextMap> BackendCatalogRepository::loadCatalogPhotos(QString tenantId,
                                                                   IdTextMap productNames,
                                                                   IdTextMap serviceNames)
{
    co_return co_await m_photos.loadCatalogPhotos(std::move(tenantId), std::move(productNames),
                                                  std::move(serviceNames));
}

QCoro::Task<> BackendCatalogRepository::updateItemPhoto(QString tenantId, QString kind,
                                                        IdTextMap names, QString itemId,
                                                        QString name,
                                                        std::optional<QString> oldPhoto,
                                                        std::optional<QString> newPhoto)
{
    co_await m_photos.updateItemPhoto(std::move(tenantId), std::move(kind), std::move(names),
                                      std::move(itemId), std::move(name), std::move(oldPhoto),
                                      std::move(newPhoto));
}

QCoro::Task<> BackendCatalogRepository::deleteCloudPhoto(QString tenantId, QString fileName)
{
    co_await m_photos.deleteCloudPhoto(std::move(tenantId), std::move(fileName));
}

} // namespace Catalog
