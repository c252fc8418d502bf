#include "core/ui/kit/dialogs/filelisttexts.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;
} // namespace

QVariant FileListTexts::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (role != Qt::DisplayRole || !files ||
        (index.column() != kSizeColumn && index.column() != kDateColumn))
        return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    const QLocale mexico(QLocale::Spanish, QLocale::Mexico);
    if (index.column() == kDateColumn)
        return mexico.toString(info.lastModified(), u"dd/MM/yy HH:mm"_s);
    if (info.isDir())
        return QString();
    return mexico.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace Core::Ui
