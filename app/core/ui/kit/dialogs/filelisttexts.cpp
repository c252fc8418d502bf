/*
 * Rewrites two columns of a QFileSystemModel as it passes through an identity proxy. Any other
 * column or role, or a source of another type, falls through to the source's own value.
 */
#include "core/ui/kit/dialogs/filelisttexts.h"

#include "core/format/dates.h"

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
    // fileInfo knows only the source model's indexes, so the proxy's index is mapped back first.
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kDateColumn)
        return shortDateTimeText(info.lastModified().toLocalTime());
    if (info.isDir())
        return QString();
    // A file of 1536 bytes reads "1.5 KB"; folders have already left with an empty text.
    return QLocale(QLocale::Spanish, QLocale::Mexico)
        .formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace Core::Ui
