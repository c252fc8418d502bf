#pragma once

#include "core/json/row.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QStyledItemDelegate>

namespace Customers::Ui {

// The quotations list's rows: folio and customer, the dates of its status, and its amount.
class QuotationListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, AmountRole, StatusRole };

    using QAbstractListModel::QAbstractListModel;
    void setRows(Core::Json rows, QDateTime now);
    const Core::Json &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    Core::Json m_rows = Core::Json::array();
    QDateTime m_now;
};

// Paints a row: the status icon, title over subtitle, the amount in bold at the end, a thin line
// under it; a charged quotation in grey.
class QuotationListDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The subtitle as it fits in `width`: whole, or without when it was made (and then without
    // what follows the status) so the status and its date stay whole; elided only when even that
    // is too long.
    static QString fittedSubtitle(const QString &subtitle, const QFontMetrics &metrics, int width);
};

} // namespace Customers::Ui
