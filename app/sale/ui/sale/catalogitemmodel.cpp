#include "sale/ui/sale/catalogitemmodel.h"

#include <QThreadPool>

#include <algorithm>

namespace Sale {

CatalogItemModel::CatalogItemModel(QObject *parent) : QAbstractListModel(parent) {}

void CatalogItemModel::setCatalog(SharedSellableCatalog catalog, std::vector<int> shown)
{
    beginResetModel();
    // Freeing the rows shown before takes a pooled thread's time, not the UI thread's.
    QThreadPool::globalInstance()->start([old = std::move(m_catalog)]() mutable { old.reset(); });
    m_catalog = catalog ? std::move(catalog) : std::make_shared<SellableCatalog>();
    m_shown = std::move(shown);
    endResetModel();
}

bool CatalogItemModel::setShown(std::vector<int> shown)
{
    // The same rows again (the field cleared after a scan while the grid already shows them all):
    // the view keeps its layout and scroll position.
    if (shown == m_shown)
        return false;
    // No reset: the rows past the new count leave (or new ones come) at the end, and the rows
    // both lists have show other items.
    const int before = int(m_shown.size());
    const int after = int(shown.size());
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_shown.resize(size_t(after));
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_shown.resize(size_t(after));
        endInsertRows();
    }
    m_shown = std::move(shown);
    if (const int common = std::min(before, after); common > 0)
        emit dataChanged(index(0), index(common - 1));
    return true;
}

void CatalogItemModel::setPhotos(Core::IdTextMap photos)
{
    m_photos = std::move(photos);
    if (!m_shown.empty())
        emit dataChanged(index(0), index(int(m_shown.size()) - 1), {PhotoRole});
}

const SellableRow *CatalogItemModel::rowAt(int modelRow) const
{
    if (modelRow < 0 || size_t(modelRow) >= m_shown.size())
        return nullptr;
    const int row = m_shown[size_t(modelRow)];
    return row >= 0 && row < m_catalog->size() ? &m_catalog->at(row) : nullptr;
}

std::optional<QString> CatalogItemModel::photoFor(const SellableRow &row) const
{
    const auto it = m_photos.constFind(row.id);
    if (it == m_photos.constEnd() || it->isEmpty())
        return std::nullopt;
    return *it;
}

int CatalogItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant CatalogItemModel::data(const QModelIndex &index, int role) const
{
    const SellableRow *row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row->name;
    case RowIndexRole:
        return m_shown[size_t(index.row())];
    case PhotoRole:
        if (const auto photo = photoFor(*row))
            return *photo;
        return {};
    default:
        return {};
    }
}

} // namespace Sale
