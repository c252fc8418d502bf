/*
 * Holds the console's loaded rows beside a list of lower-case search texts, one per row at the
 * same position. setRows() rebuilds both together, and listed() answers with positions that fit
 * at().
 */
#include "business/operator/consolebusinesses.h"

#include "business/operator/consoletexts.h"

namespace Business {

void ConsoleBusinesses::setRows(Core::Json rows)
{
    m_rows = rows.is_array() ? std::move(rows) : Core::Json::array();
    m_searchTexts.clear();
    m_searchTexts.reserve(qsizetype(m_rows.size()));
    for (Core::Json &row : m_rows) {
        // Replaced instead of skipped, since dropping a row would shift the search texts against
        // the rows.
        if (!row.is_object())
            row = Core::Json::object();
        m_searchTexts.append(consoleSearchText(row));
    }
}

QList<int> ConsoleBusinesses::listed(const QString &search) const
{
    const QString query = search.toLower();
    QList<int> positions;
    positions.reserve(m_searchTexts.size());
    for (int i = 0; i < m_searchTexts.size(); ++i) {
        if (query.isEmpty() || m_searchTexts[i].contains(query))
            positions.append(i);
    }
    return positions;
}

} // namespace Business
