/*
 * Keeps all customer rows as one JSON array and, beside it, the indexes of those that pass the
 * filter. Views see only the filtered positions, which shownRow maps back to the array. New rows
 * and a new filter both rebuild the indexes inside a model reset, so views never read stale
 * positions.
 */
#include "customers/ui/customers/customerlistmodel.h"

#include "customers/customers/customertexts.h"
#include "customers/wire.h"

namespace Customers::Ui {

CustomerListModel::CustomerListModel(Kind kind, QObject *parent)
    : QAbstractListModel(parent), m_kind(kind)
{
}

int CustomerListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: an item has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    // Keeps shownRow from being asked for a position outside the filtered list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Core::Json &row = shownRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return Core::text(row, Wire::nombre);
    case SubtitleRole:
        return m_kind == Kind::Tab ? customerContactLine(row) : Core::text(row, Wire::telefono);
    case DebtRole:
        if (m_kind == Kind::Tab) {
            if (const std::optional<QString> mark = debtMark(row))
                return *mark;
        }
        return {};
    default:
        return {};
    }
}

void CustomerListModel::setRows(Core::Json rows)
{
    beginResetModel();
    // Anything but an array becomes an empty one, so the size and index access elsewhere always
    // work on an array.
    m_rows = rows.is_array() ? std::move(rows) : Core::Json::array();
    refilter();
    endResetModel();
}

void CustomerListModel::setFilter(const QString &filter)
{
    // An unchanged filter causes no reset, which would cost the view its selection.
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    refilter();
    endResetModel();
}

// The reference points into m_rows and holds only until the next setRows; copy the row to keep it
// longer. `row` must be within rowCount.
const Core::Json &CustomerListModel::shownRow(int row) const
{
    return m_rows.at(size_t(m_shown.at(row)));
}

void CustomerListModel::refilter()
{
    m_shown.clear();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // The order of the rows is kept. If rows 1 and 3 of four match, m_shown is {1, 3} and
        // shown row 1 is m_rows[3].
        if (m_filter.isEmpty() || customerMatchesFilter(m_rows[i], m_filter))
            m_shown.append(int(i));
    }
}

} // namespace Customers::Ui
