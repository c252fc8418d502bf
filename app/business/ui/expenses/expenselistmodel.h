#pragma once

#include "business/expenses/expensephotos.h"
#include "core/json/row.h"

#include <QAbstractListModel>

#include <functional>

namespace Business::Ui {

// The lines of one expense list: the title, the subtitle, the amount and the picture of each row,
// under the roles the article line painter reads.
class ExpenseListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Columns
    {
        const char *title;    // the row's text shown as the line's title
        const char *photoKey; // the row key of its picture in the photo map
        std::function<QString(const Core::Json &row)> subtitle;
    };

    explicit ExpenseListModel(Columns columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setList(Core::Json rows, ExpensePhotoMap photos);
    const Core::Json &rows() const { return m_rows; }
    const ExpensePhotoMap &photos() const { return m_photos; }
    const char *titleKey() const { return m_columns.title; }
    const Core::Json &row(int index) const { return m_rows.at(static_cast<size_t>(index)); }
    // The row's picture, or nothing.
    std::optional<QString> photoOf(const Core::Json &row) const;

private:
    Columns m_columns;
    Core::Json m_rows = Core::Json::array();
    ExpensePhotoMap m_photos;
};

} // namespace Business::Ui
