#pragma once

#include "catalog/items/catalogsection.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace Catalog {

// The rows of one read of a catalog section as its list keeps them: each row's JSON text, one
// after another in a single buffer, and what the search and the low-stock filter read of every
// row. A whole product row held as decoded JSON takes about a kilobyte; its text about a third of
// that. A row is decoded again when it is shown, opened in its menu or edited.
class CatalogSectionRows
{
public:
    CatalogSectionRows() = default;
    // The rows of `rows` (a JSON array; anything else holds none), in their order; a large read is
    // gone through on several threads.
    CatalogSectionRows(const CatalogSection &section, const Core::Json &rows);

    qsizetype size() const { return qsizetype(m_names.size()); }
    bool isEmpty() const { return m_names.isEmpty(); }
    // The row as it was read.
    Core::Json row(qsizetype i) const;
    // `nombre` in lower case, and `codigo_barras`, of row `i`.
    const QString &searchName(qsizetype i) const { return m_names.at(i); }
    const QString &code(qsizetype i) const { return m_codes.at(i); }
    bool isLowOnStock(qsizetype i) const { return m_lowOnStock[size_t(i)]; }
    // The distinct texts the rows hold for a field that suggests them, sorted (by field label).
    QStringList suggestions(const QString &fieldLabel) const
    {
        return m_suggestions.value(fieldLabel);
    }

private:
    std::string m_text;           // the rows' JSON texts, one after another
    std::vector<size_t> m_starts; // where row i starts; one more entry for the end
    QStringList m_names;
    QStringList m_codes;
    std::vector<bool> m_lowOnStock;
    QHash<QString, QStringList> m_suggestions;
};

} // namespace Catalog
