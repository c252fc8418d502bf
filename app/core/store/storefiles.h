#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace Core::detail {

// The few file operations the local store makes, in one place so that tests can put a faulty disk
// under the store (a full disk, a file cut short or zeroed by a power cut). The store's own calls
// them on its worker thread only. Each operation answers with the reason of a failure, or an empty
// text.
class StoreFiles
{
public:
    virtual ~StoreFiles() = default;

    // What reading a whole file gave.
    struct Read
    {
        enum class State { Missing, Read, Unreadable } state = State::Missing;
        QByteArray bytes;
        QString reason; // why it could not be opened
    };
    virtual Read read(const QString &path);

    // Writes every part as the whole content of `path`, owner-only from its first byte: over the
    // file's own blocks when it exists (no space to find again on a full disk), else in a new file;
    // then syncs it to the disk and closes it.
    virtual QString write(const QString &path, const QByteArrayList &parts);
    // Gives the file `existing` one more name (a hard link where the platform has them, else a
    // copy).
    virtual QString link(const QString &existing, const QString &newName);
    // Renames in one step, replacing `to`.
    virtual QString rename(const QString &from, const QString &to);
    // Swaps the files of two existing names in one step (fails where the file system cannot).
    virtual QString exchange(const QString &first, const QString &second);
    virtual void remove(const QString &path);
    virtual bool exists(const QString &path);
    // Makes the names given in the folder survive a power cut.
    virtual void syncFolder(const QString &folder);
    // Makes the folder (owner-only) when it is not there.
    virtual QString makeFolder(const QString &folder);
};

} // namespace Core::detail
