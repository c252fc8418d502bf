#pragma once

#include "sale/wire.h"

#include <QCache>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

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

    // The tile's card and, when it has no photo, the placeholder of its kind: the same for many
    // tiles, and filling their rounded shapes was most of a tile's paint. Drawn once for each
    // size, state and colours, then copied.
    struct Chrome
    {
        QSize size;
        qreal pixelRatio = 1;
        std::optional<LineKind> placeholder;
        QRgb card = 0;
        QRgb placeholderFill = 0;
        QRgb placeholderLine = 0;
        bool operator==(const Chrome &) const = default;
    };
    const QPixmap &chrome(const Chrome &key) const;

    // A thumbnail kept for painting only: never shown, deleted when the cache lets it go.
    struct Slot
    {
        Core::Ui::ItemPhotoThumbnail *widget = nullptr;
        ~Slot();
    };

    QAbstractItemView *m_view;
    const Core::LocalStore *m_store;
    mutable QCache<QString, Slot> m_thumbnails{160};
    mutable std::vector<std::pair<Chrome, QPixmap>> m_chrome;
};

} // namespace Sale
