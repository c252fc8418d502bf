/*
 * Filters business rows by the user's role and builds the parameters for creating a business.
 */
#include "core/accounts/businesslist.h"

#include "core/session/businesssession.h"
#include "core/wire.h"

namespace Core {

namespace {

// Copies the rows that pass, in their order; anything but an array, such as null, gives an empty
// array, so callers can always iterate.
template <typename Keep>
Json rowsWhere(const Json &rows, const Keep &keep)
{
    Json picked = Json::array();
    if (!rows.is_array())
        return picked;
    for (const Json &row : rows) {
        if (keep(row))
            picked.push_back(row);
    }
    return picked;
}

} // namespace

bool ownsBusiness(const Json &businessRow)
{
    return text(businessRow, "rol") == QLatin1StringView(Wire::roleAdmin);
}

Json ownedBusinesses(const Json &rows)
{
    return rowsWhere(rows, [](const Json &row) { return ownsBusiness(row); });
}

Json managedBusinesses(const Json &rows)
{
    return rowsWhere(rows, [](const Json &row) { return isManagerOrAdminRole(text(row, "rol")); });
}

Json createBusinessParams(const QString &name, const QString &typeCode)
{
    Json params = Json::object();
    // Blanks around the name are dropped, so "  Sol " is sent as "Sol"; the type code goes out
    // unchanged.
    params[Wire::paramName] = toStd(name.trimmed());
    params[Wire::paramBusinessType] = toStd(typeCode);
    return params;
}

} // namespace Core
