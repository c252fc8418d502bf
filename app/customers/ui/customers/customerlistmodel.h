#pragma once

#include "core/json/row.h"

#include <QAbstractListModel>
#include <QList>

namespace Customers::Ui {

// Customer rows as a list: the name as title, a subtitle and, in the customers tab, the debt mark.
// The tab filters its whole list in memory; the picker shows what the search found.
class CustomerListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    // Tab: subtitle "phone · e-mail" and "Debe $…"; Picker: the phone alone and no debt mark.
    enum class Kind { Tab, Picker };
    enum Role { SubtitleRole = Qt::UserRole + 1, DebtRole };

    explicit CustomerListModel(Kind kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRows(Core::Json rows);
    void setFilter(const QString &filter);
    const Core::Json &allRows() const { return m_rows; }
    // The shown row at `row` (after the filter).
    const Core::Json &shownRow(int row) const;

private:
    void refilter();

    Kind m_kind;
    Core::Json m_rows = Core::Json::array();
    QString m_filter;
    QList<int> m_shown; // indexes into m_rows
};

} // namespace Customers::Ui
