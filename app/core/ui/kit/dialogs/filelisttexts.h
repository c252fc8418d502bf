#pragma once

#include <QIdentityProxyModel>

namespace Core::Ui {

// The sizes and dates of a file dialog's list written as the program writes them, in the Spanish of
// Mexico ("1.5 KB", "05/01/27 14:30"); the toolkit writes them in the system's language.
class FileListTexts final : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

} // namespace Core::Ui
