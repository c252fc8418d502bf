/*
 * Builds the queries on the `clientes` table without running them. Each read is filtered by tenant
 * id, and the search text is cleaned before it goes into a pattern.
 */
#include "customers/customers/customerqueries.h"

#include "customers/wire.h"

using namespace Qt::StringLiterals;

namespace Customers {

QString cleanSearchText(const QString &typed)
{
    // "(55) 1234, Ana%" becomes "55 1234 Ana"; "%" is a wildcard in an ILIKE match and would widen
    // the search.
    QString q = typed.trimmed();
    q.remove(u',');
    q.remove(u'(');
    q.remove(u')');
    q.remove(u'%');
    return q;
}

Backend::Query customerSearchQuery(const QString &tenantId, const QString &typed)
{
    // The asterisks allow text on either side: "ana" becomes "*ana*" and finds "Mariana".
    const QString pattern = u"*"_s + cleanSearchText(typed) + u"*"_s;
    Backend::Query query(u"clientes"_s);
    query.select(u"*"_s)
        .eq(QString::fromLatin1(Wire::tenant_id), tenantId)
        .eq(QString::fromLatin1(Wire::activo), true)
        .anyOf({Backend::Condition::ilike(QString::fromLatin1(Wire::nombre), pattern),
                Backend::Condition::ilike(QString::fromLatin1(Wire::telefono), pattern)})
        .order(QString::fromLatin1(Wire::nombre))
        .limit(kSearchLimit);
    return query;
}

Backend::Query allCustomersQuery(const QString &tenantId)
{
    Backend::Query query(u"clientes"_s);
    query.select(u"*"_s)
        .eq(QString::fromLatin1(Wire::tenant_id), tenantId)
        .order(QString::fromLatin1(Wire::nombre))
        .order(QString::fromLatin1(Wire::id));
    return query;
}

QString customersCacheKey(const QString &tenantId)
{
    return u"clientes:"_s + tenantId;
}

Backend::Query saveCustomerQuery(Core::Json record, const std::optional<QString> &id)
{
    Backend::Query query(u"clientes"_s);
    // The id filter must stay with the update, as it is what confines the write to one customer.
    if (id)
        query.update(std::move(record)).eq(QString::fromLatin1(Wire::id), *id);
    else
        query.insert(std::move(record));
    query.select(u"*"_s).single();
    return query;
}

} // namespace Customers
