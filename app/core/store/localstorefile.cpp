#include "core/store/localstorefile.h"

#include "core/format/dates.h"
#include "core/store/localstorereader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
#endif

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

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Replaces `to` by `from` in one step where the platform allows it.
bool replaceFile(const QString &from, const QString &to, QString *reason)
{
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error && reason)
        *reason = QString::fromStdString(error.message());
    return !error;
}

void syncFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    // Without this a power cut right after the rename may bring back the old directory entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

void makeOwnerOnly(const QString &path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Unreadable: there, but it could not be opened (another program may hold it for a moment). Bad:
// read, and not a whole document.
enum class FileState { Missing, Good, Bad, Unreadable };

struct ReadFile
{
    FileState state = FileState::Missing;
    DecodedStore decoded;
};

ReadFile readStoreFileOnce(const QString &path, QString *reason)
{
    ReadFile result;
    QFile file(path);
    if (!QFileInfo::exists(path))
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.state = FileState::Unreadable;
        *reason = file.errorString();
        return result;
    }
    result.state = FileState::Bad;
    result.decoded = decodeStoreDocument(file.readAll());
    if (result.decoded.good)
        result.state = FileState::Good;
    return result;
}

// A file that cannot be opened is tried again for about a second before it counts as unreadable.
ReadFile readStoreFile(const QString &path, QString *reason)
{
    ReadFile result = readStoreFileOnce(path, reason);
    for (int attempt = 0; attempt < 10 && result.state == FileState::Unreadable; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        result = readStoreFileOnce(path, reason);
    }
    return result;
}

// A bad file is never deleted: it is renamed with a time stamp so it can be looked at later.
void moveAside(const QString &path)
{
    const QString stamp = fileStamp(QDateTime::currentDateTimeUtc());
    QString target = path + u".bad-"_s + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + u".bad-"_s + stamp + u'-' + QString::number(n);
    QString reason;
    if (replaceFile(path, target, &reason)) {
        makeOwnerOnly(target);
        qCWarning(lcStoreFile).noquote()
            << "store file" << path << "cannot be read; kept aside as" << target;
    } else {
        qCWarning(lcStoreFile).noquote()
            << "store file" << path << "cannot be read nor moved aside:" << reason;
    }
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

LoadedStore loadStoreFiles(const QString &path)
{
    LoadedStore result;
    const QString folder = QFileInfo(path).absolutePath();
    const bool existed = QFileInfo(folder).isDir();
    if (!existed) {
        if (!QDir().mkpath(folder)) {
            result.failure = u"no se pudo crear la carpeta %1"_s.arg(folder);
            return result;
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A file that cannot be opened is neither used nor replaced: starting from the backup would
    // drop the last write, and writing would overwrite a document that may be good.
    QString reason;
    ReadFile main = readStoreFile(path, &reason);
    if (main.state == FileState::Unreadable) {
        result.failure = u"no se pudo abrir el archivo %1 (%2)"_s.arg(path, reason);
        return result;
    }
    if (main.state == FileState::Good) {
        result.values = std::move(main.decoded.values);
        result.mainIsGood = true;
        return result;
    }
    if (main.state == FileState::Bad)
        moveAside(path);

    const QString backupPath = backupPathOf(path);
    ReadFile backup = readStoreFile(backupPath, &reason);
    if (backup.state == FileState::Unreadable) {
        result.failure = u"no se pudo abrir el archivo %1 (%2)"_s.arg(backupPath, reason);
        return result;
    }
    if (backup.state == FileState::Good) {
        qCWarning(lcStoreFile).noquote() << "store starts from its backup" << backupPath;
        result.values = std::move(backup.decoded.values);
        return result;
    }
    if (backup.state == FileState::Bad)
        moveAside(backupPath);

    // Neither document is whole: keep what entries of them could still be read.
    result.values = main.decoded.values.isEmpty() ? std::move(backup.decoded.values)
                                                  : std::move(main.decoded.values);
    if (main.state != FileState::Missing || backup.state != FileState::Missing)
        qCWarning(lcStoreFile) << "store starts with" << result.values.size()
                               << "recovered entries";
    return result;
}

QString writeStoreFile(const QString &path, const QByteArray &bytes, bool keepBackup)
{
    return writeStoreFile(path, QByteArrayList{bytes}, keepBackup);
}

#ifdef Q_OS_UNIX
namespace {

// Writes every part to `fd`, a few parts per call.
bool writeAll(int fd, const QByteArrayList &parts)
{
    constexpr int kPerCall = 64;
    std::vector<iovec> pieces;
    pieces.reserve(size_t(parts.size()));
    for (const QByteArray &part : parts) {
        if (!part.isEmpty())
            pieces.push_back({const_cast<char *>(part.constData()), size_t(part.size())});
    }
    size_t at = 0;
    while (at < pieces.size()) {
        const int count = int(std::min<size_t>(kPerCall, pieces.size() - at));
        const ssize_t n = ::writev(fd, pieces.data() + at, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Skip what went out; a short write leaves the rest of a piece for the next call.
        size_t left = size_t(n);
        while (at < pieces.size() && left >= pieces[at].iov_len)
            left -= pieces[at++].iov_len;
        if (left > 0) {
            pieces[at].iov_base = static_cast<char *>(pieces[at].iov_base) + left;
            pieces[at].iov_len -= left;
        }
    }
    return true;
}

// Writes the document from the start of `fd` (cutting what lay beyond its end), owner-only, syncs
// it once and closes it. Nothing: done; else why not.
QString writeSynced(int fd, const QByteArrayList &parts)
{
    qint64 size = 0;
    for (const QByteArray &part : parts)
        size += part.size();
    QString failure;
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        failure = u"no se pudieron fijar los permisos del archivo"_s;
    else if (::lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, parts) || ::ftruncate(fd, size) != 0)
        failure =
            u"no se pudo escribir el archivo (%1)"_s.arg(QString::fromLocal8Bit(::strerror(errno)));
    else if (::fsync(fd) != 0)
        failure = u"no se pudo asegurar la escritura en disco"_s;
    if (::close(fd) != 0 && failure.isEmpty())
        failure = u"no se pudo asegurar la escritura en disco"_s;
    return failure;
}

// Puts the synced file `written` in place of the main file, the current main file becoming the
// backup when `keepBackup`, and syncs the folder once.
QString replaceMainWith(const QString &path, const QByteArray &written, bool keepBackup)
{
    if (keepBackup && QFileInfo::exists(path)) {
        // The current main file is a good document; it becomes the backup. A crash before the
        // rename below leaves no main file, and the next start reads the backup.
        QString reason;
        if (!replaceFile(path, backupPathOf(path), &reason))
            qCWarning(lcStoreFile).noquote() << "store backup could not be refreshed:" << reason;
    }
    QString reason;
    if (!replaceFile(QFile::decodeName(written), path, &reason)) {
        ::unlink(written.constData());
        return reason;
    }
    syncFolderOf(path);
    return {};
}

} // namespace
#endif

QString writeStoreFile(const QString &path, const QByteArrayList &parts, bool keepBackup)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return u"no se pudo crear la carpeta"_s;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

#ifdef Q_OS_UNIX
    const QByteArray mainName = QFile::encodeName(path);
    const QByteArray backupName = QFile::encodeName(backupPathOf(path));
#ifdef RENAME_EXCHANGE
    // With a backup to refresh, the new document is written over the old backup's own blocks (no
    // space to find for 25 MB, none to free), synced, and then swapped with the main file in one
    // step: the main file is the new document, the backup the previous one. A cut-off write leaves
    // the main file as it was.
    if (keepBackup && QFileInfo::exists(path)) {
        const int old = ::open(backupName.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (old >= 0) {
            const QString failure = writeSynced(old, parts);
            if (!failure.isEmpty()) {
                ::unlink(backupName.constData()); // not a document any more
                return failure;
            }
            if (::renameat2(AT_FDCWD, backupName.constData(), AT_FDCWD, mainName.constData(),
                            RENAME_EXCHANGE) == 0) {
                syncFolderOf(path);
                return {};
            }
            // A file system without the swap: the written file becomes the next main file below.
            QByteArray moved = mainName + ".XXXXXX";
            const int placeholder = ::mkostemp(moved.data(), O_CLOEXEC);
            if (placeholder >= 0)
                ::close(placeholder);
            if (placeholder < 0 || ::rename(backupName.constData(), moved.constData()) != 0) {
                ::unlink(backupName.constData());
                return u"no se pudo preparar el archivo nuevo del almacén"_s;
            }
            return replaceMainWith(path, moved, keepBackup);
        }
    }
#endif
    // The new document goes to a file of its own next to the main one, owner-only from its first
    // byte (the store holds the sign-in session), synced once, then renamed over the main file; the
    // folder is synced once after both renames.
    QByteArray temporaryName = mainName + ".XXXXXX";
    const int fd = ::mkostemp(temporaryName.data(), O_CLOEXEC); // created owner-only
    if (fd < 0)
        return QString::fromLocal8Bit(::strerror(errno));
    const QString failure = writeSynced(fd, parts);
    if (!failure.isEmpty()) {
        ::unlink(temporaryName.constData());
        return failure;
    }
    return replaceMainWith(path, temporaryName, keepBackup);
#else
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    bool written = true;
    for (const QByteArray &part : parts)
        written = written && file.write(part) == part.size();
    if (!written || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (keepBackup && QFileInfo::exists(path)) {
        QString reason;
        if (!replaceFile(path, backupPathOf(path), &reason))
            qCWarning(lcStoreFile).noquote() << "store backup could not be refreshed:" << reason;
    }
    if (!file.commit()) // syncs the file before the rename
        return file.errorString();
    return {};
#endif
}

} // namespace Core::detail
