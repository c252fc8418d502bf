/*
 * Adapts a JSON array of expenses and a separate photo map to a Qt list model. Title, subtitle and
 * photo key come from the columns given at construction, so one model serves lists with different
 * row keys; the amount is read from the same key for all.
 */
#include "business/ui/expenses/expenselistmodel.h"

#include "business/wire.h"
#include "catalog/ui/equipment/equipmentlistmodel.h"
#include "core/format/money.h"

namespace Business::Ui {

using Roles = Catalog::Ui::EquipmentListModel;

ExpenseListModel::ExpenseListModel(Columns columns, QObject *parent)
    : QAbstractListModel(parent), m_columns(std::move(columns))
{
}

int ExpenseListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

std::optional<QString> ExpenseListModel::photoOf(const Core::Json &row) const
{
    const auto found = m_photos.constFind(Core::text(row, m_columns.photoKey));
    // A key stored with an empty text counts as no picture, just like a missing key.
    if (found == m_photos.constEnd() || found.value().isEmpty())
        return std::nullopt;
    return found.value();
}

QVariant ExpenseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Core::Json &r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return Core::text(r, m_columns.title);
    case Roles::SubtitleRole:
        return m_columns.subtitle ? m_columns.subtitle(r) : QString();
    case Roles::PriceRole:
        return Core::formatMoney(Core::number(r, Wire::monto));
    case Roles::PictureRole:
        if (const std::optional<QString> photo = photoOf(r))
            return *photo;
        return {};
    default:
        return {};
    }
}

void ExpenseListModel::setList(Core::Json rows, ExpensePhotoMap photos)
{
    // Rows and photos change inside one reset, so views never see new rows with old pictures.
    // References obtained from row() are invalid afterwards.
    beginResetModel();
    m_rows = rows.is_array() ? std::move(rows) : Core::Json::array();
    m_photos = std::move(photos);
    endResetModel();
}

} // namespace Business::Ui
