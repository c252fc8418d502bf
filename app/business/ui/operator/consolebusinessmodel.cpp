#include "business/ui/operator/consolebusinessmodel.h"

#include "business/operator/consoletexts.h"
#include "business/wire.h"

namespace Business::Ui {

int ConsoleBusinessModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_listed.size());
}

QVariant ConsoleBusinessModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Core::Json &row = business(index);
    switch (role) {
    case Qt::DisplayRole:
        return consoleBusinessTitle(row);
    case LineRole:
        return consoleBusinessLine(row);
    case ActiveRole:
        return Core::flag(row, Wire::activo); // only true is active
    default:
        return {};
    }
}

void ConsoleBusinessModel::setRows(Core::Json rows)
{
    beginResetModel();
    m_businesses.setRows(std::move(rows));
    m_listed = m_businesses.listed(m_search);
    endResetModel();
}

void ConsoleBusinessModel::setSearch(const QString &search)
{
    beginResetModel();
    m_search = search;
    m_listed = m_businesses.listed(m_search);
    endResetModel();
}

const Core::Json &ConsoleBusinessModel::business(const QModelIndex &index) const
{
    return m_businesses.at(m_listed[index.row()]);
}

} // namespace Business::Ui
