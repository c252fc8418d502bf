#pragma once

#include "core/json/idtextmap.h"
#include "sale/selling/sellablecatalog.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace Sale {

// The grid's rows: the filtered view over the sellable catalog, one index per shown row. Only the
// index list changes on a keystroke; the rows themselves are shared and never copied.
class CatalogItemModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { RowIndexRole = Qt::UserRole + 1, PhotoRole };

    explicit CatalogItemModel(QObject *parent = nullptr);

    void setCatalog(SharedSellableCatalog catalog, std::vector<int> shown);
    // Shows these catalog rows; false when they are the ones shown already.
    bool setShown(std::vector<int> shown);
    void setPhotos(Core::IdTextMap photos);

    const SharedSellableCatalog &catalog() const { return m_catalog; }
    const SellableRow *rowAt(int modelRow) const;
    std::optional<QString> photoFor(const SellableRow &row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    SharedSellableCatalog m_catalog = std::make_shared<SellableCatalog>();
    std::vector<int> m_shown;
    Core::IdTextMap m_photos;
};

} // namespace Sale
