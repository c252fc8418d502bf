/*
 * Builds a lookup map from rows; a repeated id keeps the last row's name.
 */
#include "core/json/idtextmap.h"

namespace Core {

IdTextMap rowsToIdNameMap(const Json &rows)
{
    IdTextMap map;
    if (!rows.is_array())
        return map;
    for (const auto &row : rows)
        map.insert(text(row, "id"), text(row, "nombre"));
    return map;
}

} // namespace Core
