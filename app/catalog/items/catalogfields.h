#pragma once

#include "catalog/items/catalogsection.h"

#include <QMap>
#include <QString>

#include <optional>

namespace Catalog {

// The editor form's texts by field label (what the form dialog hands back).
using FormTexts = QMap<QString, QString>;

// The text a field starts with: the stored value (in `atributos` for such fields) as the backend
// sent it, list members joined with ", "; for fixed choices the label of the stored value, else the
// first label. `row` is nothing for a new item.
QString catalogFieldInitialText(const Core::Json *row, const CatalogField &field);

// The value a form text stores: the mapped value of a fixed choice (the first one for an unknown
// text), nothing for an empty text, the trimmed non-empty pieces of a comma list, the number of a
// numeric field, else the text.
std::optional<Core::Json> catalogFieldValue(const FormTexts &form, const CatalogField &field);

// The first validation message of the form, or nothing when it may be saved.
std::optional<QString> catalogFormMessage(const CatalogSection &section, const FormTexts &form);

// The values a save writes: every column field (null for an empty one, `existencia_minima` 0), and
// the `atributos` map built on the row's own when the section keeps anything there. `row` is
// nothing for a new item.
Core::Json catalogValues(const CatalogSection &section, const Core::Json *row,
                         const FormTexts &form);

// The row an insert sends: the values without empty entries, the section's insert defaults and the
// tenant.
Core::Json catalogInsertRow(const CatalogSection &section, const Core::Json &values);

} // namespace Catalog
