#pragma once

#include "core/backend/query.h"

#include <QString>

// The reads and writes of customer rows, as plain query values.
namespace Customers {

inline constexpr int kSearchLimit = 20;

// The typed text trimmed, without "," "(" ")" and "%": what the search asks the backend for.
QString cleanSearchText(const QString &typed);

// At most 20 active customers of the business whose name or phone contains the cleaned text, by
// name; an empty text matches all of them.
Backend::Query customerSearchQuery(const QString &tenantId, const QString &typed);

// Every customer of the business, active or not, by name then id (a total order, for paged reads).
Backend::Query allCustomersQuery(const QString &tenantId);

// The key the customers list is kept under: "clientes:" + the tenant id.
QString customersCacheKey(const QString &tenantId);

// Insert of a new customer, or update of the customer `id`, reading back the whole row.
Backend::Query saveCustomerQuery(Core::Json record, const std::optional<QString> &id);

} // namespace Customers
