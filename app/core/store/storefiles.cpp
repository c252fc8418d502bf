#include "core/store/storefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace Core::detail {

namespace {

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

#ifdef Q_OS_UNIX
QString lastError()
{
    return QString::fromLocal8Bit(::strerror(errno));
}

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
#endif

} // namespace

StoreFiles::Read StoreFiles::read(const QString &path)
{
    Read result;
    if (!QFileInfo::exists(path))
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.state = Read::State::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    result.state = Read::State::Read;
    result.bytes = file.readAll();
    return result;
}

QString StoreFiles::write(const QString &path, const QByteArrayList &parts)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return lastError();
    qint64 size = 0;
    for (const QByteArray &part : parts)
        size += part.size();
    QString failure;
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) // whatever the umask
        failure = u"no se pudieron fijar los permisos del archivo"_s;
    else if (!writeAll(fd, parts) || ::ftruncate(fd, size) != 0)
        failure = u"no se pudo escribir el archivo (%1)"_s.arg(lastError());
    else if (::fsync(fd) != 0)
        failure = u"no se pudo asegurar la escritura en disco (%1)"_s.arg(lastError());
    if (::close(fd) != 0 && failure.isEmpty())
        failure = u"no se pudo asegurar la escritura en disco (%1)"_s.arg(lastError());
    return failure;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qint64 size = 0;
    for (const QByteArray &part : parts) {
        if (file.write(part) != part.size())
            return file.errorString();
        size += part.size();
    }
    if (!file.resize(size) || !file.flush())
        return file.errorString();
    file.close();
    return {};
#endif
}

QString StoreFiles::link(const QString &existing, const QString &newName)
{
    std::error_code error;
    std::filesystem::create_hard_link(fsPath(existing), fsPath(newName), error);
    if (!error)
        return {};
    // A file system without hard links: a copy is as whole, only slower.
    if (QFile::copy(existing, newName)) {
        QFile::setPermissions(newName, QFile::ReadOwner | QFile::WriteOwner);
        return {};
    }
    return QString::fromStdString(error.message());
}

QString StoreFiles::rename(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    return error ? QString::fromStdString(error.message()) : QString();
}

QString StoreFiles::exchange(const QString &first, const QString &second)
{
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
    if (::renameat2(AT_FDCWD, QFile::encodeName(first).constData(), AT_FDCWD,
                    QFile::encodeName(second).constData(), RENAME_EXCHANGE) == 0)
        return {};
    return lastError();
#else
    Q_UNUSED(first);
    Q_UNUSED(second);
    return u"el sistema de archivos no intercambia nombres"_s;
#endif
}

void StoreFiles::remove(const QString &path)
{
    std::error_code error;
    std::filesystem::remove(fsPath(path), error);
}

bool StoreFiles::exists(const QString &path)
{
    return QFileInfo::exists(path);
}

void StoreFiles::syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    // Without this a power cut right after a rename may bring back the old directory entry.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

QString StoreFiles::makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return {};
    if (!QDir().mkpath(folder))
        return u"no se pudo crear la carpeta %1"_s.arg(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {};
}

} // namespace Core::detail
