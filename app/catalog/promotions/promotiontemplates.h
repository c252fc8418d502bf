#pragma once

#include "core/json/row.h"

#include <QString>

#include <vector>

namespace Catalog {

// The starter promotions offered for a business type (`giro_negocio`), in the order shown; a type
// without starters gives none. Each is a fresh copy, so the editor can never change the table.
// None carries an id or dates: saving one always inserts, and the dates are the user's to choose.
std::vector<Core::Json> promotionTemplates(const QString &businessType);

} // namespace Catalog
