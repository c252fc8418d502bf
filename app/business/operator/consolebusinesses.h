#pragma once

#include "core/json/row.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Business {

// The businesses the operator console loaded, each with the text its search looks in (worked out
// once per load, so a keystroke over thousands of businesses only compares).
class ConsoleBusinesses
{
public:
    // Rows that are not maps are kept as empty maps, so positions stay those of the answer.
    void setRows(Core::Json rows);

    const Core::Json &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    const Core::Json &at(int position) const { return m_rows[std::size_t(position)]; }

    // Positions of the rows whose nombre, giro_negocio and titular contain `search`, ignoring
    // case (the search is not trimmed), in the answer's order; every row for an empty search.
    QList<int> listed(const QString &search) const;

private:
    Core::Json m_rows = Core::Json::array();
    QStringList m_searchTexts;
};

} // namespace Business
