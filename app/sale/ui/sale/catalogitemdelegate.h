#pragma once

#include <QCache>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace Core {
class LocalStore;
}
namespace Core::Ui {
class ItemPhotoThumbnail;
}

namespace Sale {

// Paints one catalog tile (picture, name on two lines, stock line, price) 88 high. Pictures come
// from a small pool of photo thumbnails that decode off the UI thread; a tile repaints when its
// picture is ready.
class CatalogItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CatalogItemDelegate(QAbstractItemView *view, const Core::LocalStore *store);
    ~CatalogItemDelegate() override;

    static constexpr int TileHeight = 88;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Core::Ui::ItemPhotoThumbnail *thumbnailFor(const QString &reference) const;

    // A thumbnail kept for painting only: never shown, deleted when the cache lets it go.
    struct Slot
    {
        Core::Ui::ItemPhotoThumbnail *widget = nullptr;
        ~Slot();
    };

    QAbstractItemView *m_view;
    const Core::LocalStore *m_store;
    mutable QCache<QString, Slot> m_thumbnails{160};
};

} // namespace Sale
