#pragma once

#include <QStyledItemDelegate>

namespace Customers::Ui {

// Paints one customer line: a person icon, the name over the subtitle, and the debt mark at the
// end. Colours are read from the scheme in use at each paint, so a switch to dark follows at once.
class CustomerListDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Customers::Ui
