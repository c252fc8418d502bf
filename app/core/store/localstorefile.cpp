#include "core/store/localstorefile.h"

#include "core/store/localstorereader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

enum class FileState { Missing, Good, Bad };

struct ReadFile
{
    FileState state = FileState::Missing;
    DecodedStore decoded;
};

ReadFile readStoreFile(const QString &path)
{
    ReadFile result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.state = FileState::Bad;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.decoded = decodeStoreDocument(file.readAll());
    if (result.decoded.good)
        result.state = FileState::Good;
    return result;
}

// A bad file is never deleted: it is renamed with a time stamp so it can be looked at later.
void moveAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString target = path + QStringLiteral(".bad-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".bad-") + stamp + u'-' + QString::number(n);
    QString reason;
    if (replaceFile(path, target, &reason)) {
        makeOwnerOnly(target);
        qCWarning(lcStoreFile).noquote() << "store file" << path << "cannot be read; kept aside as" << target;
    } else {
        qCWarning(lcStoreFile).noquote() << "store file" << path << "cannot be read nor moved aside:" << reason;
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

QString backupPathOf(const QString &path) { return path + QStringLiteral(".bak"); }

QByteArray encodeStoreDocument(const StoreValues &values)
{
    QStringList keys = values.keys();
    std::sort(keys.begin(), keys.end());
    qsizetype hint = 64;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        hint += it.key().size() + sizeHint(it.value()) + 16;

    QByteArray out;
    out.reserve(hint + hint / 8);
    out.append(R"({"version":)");
    out.append(QByteArray::number(kVersion));
    out.append(R"(,"values":{)");
    bool first = true;
    for (const QString &key : std::as_const(keys)) {
        if (!first)
            out.append(',');
        first = false;
        appendJsonString(out, key);
        const StoreValue &value = *values.constFind(key);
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
    }
    out.append("}}\n");
    return out;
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
    const nlohmann::json doc =
        nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object())
        return result;
    const auto version = doc.find("version");
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object())
        return result;
    bool good = version != doc.end() && version->is_number_integer() && version->get<int>() == kVersion;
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
            result.failure = QStringLiteral("no se pudo crear la carpeta %1").arg(folder);
            return result;
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ReadFile main = readStoreFile(path);
    if (main.state == FileState::Good) {
        result.values = std::move(main.decoded.values);
        result.mainIsGood = true;
        return result;
    }
    if (main.state == FileState::Bad)
        moveAside(path);

    const QString backupPath = backupPathOf(path);
    ReadFile backup = readStoreFile(backupPath);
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
        qCWarning(lcStoreFile) << "store starts with" << result.values.size() << "recovered entries";
    return result;
}

QString writeStoreFile(const QString &path, const QByteArray &bytes, bool keepBackup)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return QStringLiteral("no se pudo crear la carpeta");
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Owner-only before the first byte: the store holds the sign-in session.
#ifdef Q_OS_UNIX
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        file.cancelWriting();
        return QStringLiteral("no se pudieron fijar los permisos del archivo");
    }
#else
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
#endif
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return QStringLiteral("no se pudo asegurar la escritura en disco");
    }
#endif
    if (keepBackup && QFileInfo::exists(path)) {
        // The current main file is a good document; it becomes the backup. A crash before the rename below
        // leaves no main file, and the next start reads the backup.
        QString reason;
        if (!replaceFile(path, backupPathOf(path), &reason))
            qCWarning(lcStoreFile).noquote() << "store backup could not be refreshed:" << reason;
    }
    if (!file.commit())
        return file.errorString();
    syncFolderOf(path);
    return {};
}

} // namespace Core::detail
