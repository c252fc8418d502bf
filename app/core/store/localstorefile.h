#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <utility>
#include <variant>

// The local store's file side: the document's layout, and reading and writing it safely. These
// functions run on the store's worker thread and touch no shared state.
namespace Core::detail {

// One stored value; the alternative is its kind.
using StoreValue = std::variant<QString, QStringList, qint64>;
using StoreValues = QHash<QString, StoreValue>;

// {"version":1,"values":{key:{"t":"text"|"list"|"int","v":…}}}, keys sorted so equal contents give
// equal bytes.
QByteArray encodeStoreDocument(const StoreValues &values);

// The change number of each value (0: unknown). The encoded text of each entry is kept between
// writes, so a write encodes again only the values whose number changed, then joins the kept texts.
using StoreVersions = QHash<QString, quint64>;
struct EncodedEntries
{
    QHash<QString, std::pair<quint64, QByteArray>> byKey;
};
// The document as pieces to write one after the other (the kept texts are not copied into one
// buffer).
QByteArrayList encodeStoreDocument(const StoreValues &values, const StoreVersions &versions,
                                   EncodedEntries &kept);

struct DecodedStore
{
    bool good = false;  // the whole document has the expected shape
    StoreValues values; // every well-formed entry, also of a document that is not good
};
DecodedStore decodeStoreDocument(const QByteArray &bytes);

class StoreFiles;

struct LoadedStore
{
    QString failure; // not empty: the folder cannot be used; nothing was loaded
    StoreValues values;
    bool mainIsGood = false; // the main file holds a good document (it may become the backup)
    // A file was damaged (or the main one gone): what could still be read of both was kept.
    bool damaged = false;
};
// Waits on the worker thread between two tries to open a file that could not be opened.
using ReadPause = std::function<void(std::chrono::milliseconds)>;

// Reads the main file (a file that cannot be opened is tried again, `pause` between tries); when
// it is missing or bad, gives back what can still be read of it merged
// with what the backup holds (storerecovery.h), moves bad files aside (never deletes them) and logs
// a warning for each.
LoadedStore loadStoreFiles(StoreFiles &files, const QString &path, const ReadPause &pause);

// Writes the document as the new main file without ever leaving the main file or the backup
// anything but a whole document: the new document is written over the spare file (the one before
// the backup, owner-only) and synced; two swaps of names then make it the main file, the previous
// main file the backup (when `keepBackup`) and the old backup the next spare; the folder is synced
// last. Where names cannot be swapped, the main file gets the backup's name as well and the new
// file is renamed over it. Returns the reason of a failure, or an empty text.
QString writeStoreFile(StoreFiles &files, const QString &path, const QByteArrayList &parts,
                       bool keepBackup);

QString backupPathOf(const QString &path);

} // namespace Core::detail
