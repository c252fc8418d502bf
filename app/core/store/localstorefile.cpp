#include "core/store/localstorefile.h"

#include "core/format/dates.h"
#include "core/store/localstorereader.h"
#include "core/store/storefiles.h"
#include "core/store/storerecovery.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcStoreFile, "vendalia.store")

namespace Core::detail {

namespace {

constexpr int kVersion = 1;
constexpr char kText[] = "text";
constexpr char kList[] = "list";
constexpr char kInteger[] = "int";

qsizetype sizeHint(const StoreValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return text->size() + 16;
    if (const auto *list = std::get_if<QStringList>(&value)) {
        qsizetype n = 16;
        for (const QString &s : *list)
            n += s.size() + 4;
        return n;
    }
    return 32;
}

// The file a write fills before it takes the main file's place; between writes it holds the
// document before the backup, which nothing reads. Only the program holding the store's lock
// writes, so a fixed name is enough.
QString sparePathOf(const QString &path)
{
    return path + u".nuevo"_s;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Unreadable: there, but it could not be opened (another program may hold it for a moment). Bad:
// read, and not a whole document.
enum class FileState { Missing, Good, Bad, Unreadable };

struct ReadFile
{
    FileState state = FileState::Missing;
    QByteArray bytes;
    StoreValues values; // the well-formed entries, all of them in a good document
};

// A file that cannot be opened is tried again for about a second before it counts as unreadable.
ReadFile readStoreFile(StoreFiles &files, const QString &path, const ReadPause &pause,
                       QString *reason)
{
    StoreFiles::Read read = files.read(path);
    for (int attempt = 0; attempt < 10 && read.state == StoreFiles::Read::State::Unreadable;
         ++attempt) {
        pause(std::chrono::milliseconds(100));
        read = files.read(path);
    }
    ReadFile result;
    switch (read.state) {
    case StoreFiles::Read::State::Missing:
        return result;
    case StoreFiles::Read::State::Unreadable:
        result.state = FileState::Unreadable;
        *reason = read.reason;
        return result;
    case StoreFiles::Read::State::Read:
        break;
    }
    DecodedStore decoded = decodeStoreDocument(read.bytes);
    result.state = decoded.good ? FileState::Good : FileState::Bad;
    result.values = std::move(decoded.values);
    result.bytes = std::move(read.bytes);
    return result;
}

// A bad file is never deleted: it is renamed with a time stamp so it can be looked at later.
void moveAside(StoreFiles &files, const QString &path)
{
    const QString stamp = fileStamp(QDateTime::currentDateTimeUtc());
    QString target = path + u".bad-"_s + stamp;
    for (int n = 1; files.exists(target); ++n)
        target = path + u".bad-"_s + stamp + u'-' + QString::number(n);
    const QString reason = files.rename(path, target);
    if (reason.isEmpty()) {
        qCWarning(lcStoreFile).noquote()
            << "store file" << path << "cannot be read; kept aside as" << target;
    } else {
        qCWarning(lcStoreFile).noquote()
            << "store file" << path << "cannot be read nor moved aside:" << reason;
    }
}

// What a file gives to the start: all of a good document, what can still be read of a bad one.
SalvagedStore contentsOf(ReadFile &file)
{
    SalvagedStore contents;
    if (file.state == FileState::Good) {
        contents.values = std::move(file.values);
    } else if (file.state == FileState::Bad) {
        contents = salvageStoreDocument(file.bytes);
        // A document that still parses but is not good in another layout: its well-formed entries.
        for (auto it = file.values.cbegin(); it != file.values.cend(); ++it) {
            if (!contents.values.contains(it.key()))
                contents.values.insert(it.key(), it.value());
        }
    }
    return contents;
}

bool decodeEntry(const nlohmann::json &entry, StoreValue *value)
{
    if (!entry.is_object())
        return false;
    const auto kind = entry.find("t");
    const auto v = entry.find("v");
    if (kind == entry.end() || v == entry.end() || !kind->is_string())
        return false;
    const std::string &k = kind->get_ref<const std::string &>();
    if (k == kText) {
        if (!v->is_string())
            return false;
        *value = QString::fromStdString(v->get_ref<const std::string &>());
        return true;
    }
    if (k == kList) {
        if (!v->is_array())
            return false;
        QStringList list;
        list.reserve(qsizetype(v->size()));
        for (const nlohmann::json &item : *v) {
            if (!item.is_string())
                return false;
            list.append(QString::fromStdString(item.get_ref<const std::string &>()));
        }
        *value = std::move(list);
        return true;
    }
    if (k == kInteger) {
        if (v->is_number_unsigned()) {
            const auto u = v->get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
                return false;
            *value = qint64(u);
            return true;
        }
        if (!v->is_number_integer())
            return false;
        *value = qint64(v->get<std::int64_t>());
        return true;
    }
    return false;
}

} // namespace

QString backupPathOf(const QString &path)
{
    return path + u".bak"_s;
}

namespace {

// One entry of the document: "key":{"t":…,"v":…}.
QByteArray encodeEntry(const QString &key, const StoreValue &value)
{
    QByteArray out;
    out.reserve(key.size() + sizeHint(value) + sizeHint(value) / 8 + 16);
    appendJsonString(out, key);
    if (const auto *text = std::get_if<QString>(&value)) {
        out.append(R"(:{"t":"text","v":)");
        appendJsonString(out, *text);
    } else if (const auto *list = std::get_if<QStringList>(&value)) {
        out.append(R"(:{"t":"list","v":[)");
        for (qsizetype i = 0; i < list->size(); ++i) {
            if (i > 0)
                out.append(',');
            appendJsonString(out, list->at(i));
        }
        out.append(']');
    } else {
        out.append(R"(:{"t":"int","v":)");
        out.append(QByteArray::number(std::get<qint64>(value)));
    }
    out.append('}');
    return out;
}

// The document as its pieces in order: the opening, each entry with the comma before it, the end.
template <typename EntryOf>
QByteArrayList documentParts(QStringList keys, const EntryOf &entryOf)
{
    std::sort(keys.begin(), keys.end());
    QByteArrayList parts;
    parts.reserve(2 * keys.size() + 2);
    parts.append(QByteArray(R"({"version":)") + QByteArray::number(kVersion) + R"(,"values":{)");
    static const QByteArray comma(",");
    bool first = true;
    for (const QString &key : std::as_const(keys)) {
        if (!first)
            parts.append(comma);
        first = false;
        parts.append(entryOf(key));
    }
    parts.append(QByteArray("}}\n"));
    return parts;
}

} // namespace

QByteArray encodeStoreDocument(const StoreValues &values)
{
    return documentParts(
               values.keys(),
               [&](const QString &key) { return encodeEntry(key, *values.constFind(key)); })
        .join();
}

QByteArrayList encodeStoreDocument(const StoreValues &values, const StoreVersions &versions,
                                   EncodedEntries &kept)
{
    kept.byKey.removeIf([&values](const auto &entry) { return !values.contains(entry.key()); });
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const quint64 version = versions.value(it.key(), 0);
        const auto found = kept.byKey.constFind(it.key());
        if (found == kept.byKey.cend() || version == 0 || found->first != version)
            kept.byKey.insert(it.key(), {version, encodeEntry(it.key(), it.value())});
    }
    return documentParts(values.keys(),
                         [&](const QString &key) { return kept.byKey.value(key).second; });
}

DecodedStore decodeStoreDocument(const QByteArray &bytes)
{
    DecodedStore result;
    if (std::optional<StoreValues> values = readStoreDocumentFast(bytes)) {
        result.good = true;
        result.values = std::move(*values);
        return result;
    }
    // Not in the exact layout the store writes: the general parser decides, and keeps what it can.
    const nlohmann::json doc = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr,
                                                     /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object())
        return result;
    const auto version = doc.find("version");
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object())
        return result;
    bool good =
        version != doc.end() && version->is_number_integer() && version->get<int>() == kVersion;
    result.values.reserve(qsizetype(values->size()));
    for (auto it = values->begin(); it != values->end(); ++it) {
        StoreValue value;
        if (decodeEntry(it.value(), &value))
            result.values.insert(QString::fromStdString(it.key()), std::move(value));
        else
            good = false;
    }
    result.good = good;
    return result;
}

LoadedStore loadStoreFiles(StoreFiles &files, const QString &path, const ReadPause &pause)
{
    LoadedStore result;
    result.failure = files.makeFolder(folderOf(path));
    if (!result.failure.isEmpty())
        return result;
    files.remove(sparePathOf(backupPathOf(path)));

    // A file that cannot be opened is neither used nor replaced: starting from the backup would
    // drop the last write, and writing would overwrite a document that may be good.
    QString reason;
    ReadFile main = readStoreFile(files, path, pause, &reason);
    if (main.state == FileState::Unreadable) {
        result.failure = u"no se pudo abrir el archivo %1 (%2)"_s.arg(path, reason);
        return result;
    }
    if (main.state == FileState::Good) {
        result.values = std::move(main.values);
        result.mainIsGood = true;
        return result;
    }

    const QString backupPath = backupPathOf(path);
    ReadFile backup = readStoreFile(files, backupPath, pause, &reason);
    if (backup.state == FileState::Unreadable) {
        result.failure = u"no se pudo abrir el archivo %1 (%2)"_s.arg(backupPath, reason);
        return result;
    }
    if (main.state == FileState::Bad)
        moveAside(files, path);
    if (backup.state == FileState::Bad)
        moveAside(files, backupPath);
    if (main.state == FileState::Missing && backup.state == FileState::Missing)
        return result; // a new store

    // The main file is bad or gone: what it still holds is newer than the backup, and a queued
    // sale found in either of them is kept.
    result.damaged = true;
    result.values = mergeRecovered(contentsOf(main), contentsOf(backup));
    qCWarning(lcStoreFile) << "store starts from what could be read of a damaged main file"
                           << (backup.state == FileState::Good ? "and its backup"
                                                               : "and a damaged backup")
                           << "with" << result.values.size() << "entries";
    return result;
}

QString writeStoreFile(StoreFiles &files, const QString &path, const QByteArrayList &parts,
                       bool keepBackup)
{
    QString failure = files.makeFolder(folderOf(path));
    if (!failure.isEmpty())
        return failure;
    // The new document goes over the spare file, the document before the backup (its blocks are
    // taken again, so a full disk hurts only a document that grows), and is synced before any name
    // changes: a failure here leaves the main file and the backup as they were.
    const QString spare = sparePathOf(path);
    failure = files.write(spare, parts);
    if (!failure.isEmpty())
        return failure;
    const QString backup = backupPathOf(path);
    if (!files.exists(path)) {
        failure = files.rename(spare, path);
        if (failure.isEmpty())
            files.syncFolder(folderOf(path));
        return failure;
    }
    // Two swaps: the new document becomes the main file, the previous main file the backup, and
    // the old backup the next spare. Between the swaps the backup is the older whole document.
    if (files.exchange(spare, path).isEmpty()) {
        if (keepBackup) {
            failure =
                files.exists(backup) ? files.exchange(spare, backup) : files.rename(spare, backup);
            if (!failure.isEmpty())
                qCWarning(lcStoreFile).noquote()
                    << "store backup could not be refreshed:" << failure;
        }
        files.syncFolder(folderOf(path));
        return {};
    }
    // A file system without the swap: the main file gets the backup's name as well (the backup is
    // the older whole document until then), and the new one is renamed over the main file.
    if (keepBackup) {
        const QString freshBackup = sparePathOf(backup);
        files.remove(freshBackup);
        QString reason = files.link(path, freshBackup);
        if (reason.isEmpty())
            reason = files.rename(freshBackup, backup);
        if (!reason.isEmpty()) {
            files.remove(freshBackup);
            qCWarning(lcStoreFile).noquote() << "store backup could not be refreshed:" << reason;
        }
    }
    failure = files.rename(spare, path);
    if (failure.isEmpty())
        files.syncFolder(folderOf(path));
    return failure;
}

} // namespace Core::detail
