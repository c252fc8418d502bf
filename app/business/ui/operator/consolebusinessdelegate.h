#pragma once

#include <QStyledItemDelegate>

namespace Business::Ui {

// Paints one business of the operator console as a card: the store icon (grey when the business
// is off), the title over the line of figures, and under them the tonal button "Abrir" and, at the
// right end, "Activo" with the switch. A tap on the switch asks to turn it; anywhere else on the
// card (the button too) asks to open the business.
class ConsoleBusinessDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the button and the switch of the card in `rect` are.
    static QRect openButtonRect(const QRect &rect);
    static QRect switchRect(const QRect &rect);

signals:
    void openRequested(const QModelIndex &index);
    void switchToggled(const QModelIndex &index, bool on);
};

} // namespace Business::Ui
