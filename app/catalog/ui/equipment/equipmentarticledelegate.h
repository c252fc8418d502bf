#pragma once

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

class QAbstractItemView;

namespace Core {
class LocalStore;
}
namespace Core::Ui {
class ItemPhotoThumbnail;
}

namespace Catalog::Ui {

// Paints one inventory line of EquipmentListModel: the picture, the name over the subtitle, the
// cost and the remove mark at the end. A tap on the mark asks to remove the article, on a picture
// to show it large, anywhere else to edit the article.
class EquipmentArticleDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    EquipmentArticleDelegate(QAbstractItemView *view, const Core::LocalStore *store);
    ~EquipmentArticleDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the remove mark and the picture of a line in `rect` are.
    static QRect removeRect(const QRect &rect);
    static QRect pictureRect(const QRect &rect);

signals:
    void editRequested(const QModelIndex &index);
    void removeRequested(const QModelIndex &index);
    void pictureRequested(const QModelIndex &index);

private:
    // The kit's picture square for `reference`, decoded off the UI thread; the view is painted
    // again once it has settled.
    Core::Ui::ItemPhotoThumbnail *thumbnail(const QString &reference) const;

    QPointer<QAbstractItemView> m_view;
    const Core::LocalStore *m_store;
    mutable QHash<QString, Core::Ui::ItemPhotoThumbnail *> m_thumbnails;
};

} // namespace Catalog::Ui
