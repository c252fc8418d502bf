#pragma once

#include "business/operator/consolebusinesses.h"

#include <QAbstractListModel>

namespace Business::Ui {

// The operator console's businesses as list entries: those the search lets through, in the
// answer's order, with the title, the line of figures and the active switch.
class ConsoleBusinessModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { LineRole = Qt::UserRole + 1, ActiveRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Replaces the loaded businesses; the search stays.
    void setRows(Core::Json rows);
    void setSearch(const QString &search);

    // Every loaded business (also those the search hides).
    int loadedCount() const { return m_businesses.size(); }
    // The business row of a listed entry.
    const Core::Json &business(const QModelIndex &index) const;

private:
    ConsoleBusinesses m_businesses;
    QString m_search;
    QList<int> m_listed;
};

} // namespace Business::Ui
