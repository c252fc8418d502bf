#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace Catalog::Ui {

// Paints one line of PromotionListModel: the tag mark (green while in force, grey when off or
// expired), the name over the subtitle, and at the end the switch (for those who manage) and the
// menu mark. A tap on the switch or the mark asks for it; anywhere else asks to open the promotion.
class PromotionRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    PromotionRowDelegate(QAbstractItemView *view, bool withSwitch);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the menu mark and the switch of a line in `rect` are.
    static QRect menuRect(const QRect &rect);
    static QRect switchRect(const QRect &rect);

signals:
    void openRequested(const QModelIndex &index);
    void switchToggled(const QModelIndex &index, bool on);
    void menuRequested(const QModelIndex &index, const QPoint &globalPosition);

private:
    int textWidth(int lineWidth) const;

    QPointer<QAbstractItemView> m_view;
    bool m_withSwitch;
};

} // namespace Catalog::Ui
