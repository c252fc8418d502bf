#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <QStringList>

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

struct LoadedStore
{
    QString failure; // not empty: the folder cannot be used; nothing was loaded
    StoreValues values;
    bool mainIsGood = false; // the main file holds a good document (it may become the backup)
};
// Reads the main file, falls back to the backup when the main one is missing or bad, moves bad
// files aside (never deletes them) and logs a warning for each without any stored value.
LoadedStore loadStoreFiles(const QString &path);

// Writes `bytes` as the new main file: a temporary file in the same folder, owner-only, flushed and
// synced, then renamed over the main file. When `keepBackup` is set the current main file first
// becomes the backup. Returns the reason of a failure, or an empty text.
QString writeStoreFile(const QString &path, const QByteArray &bytes, bool keepBackup);
QString writeStoreFile(const QString &path, const QByteArrayList &parts, bool keepBackup);

QString backupPathOf(const QString &path);

} // namespace Core::detail
