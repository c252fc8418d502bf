/*
 * Takes an exclusive flock() on a side file and keeps it for as long as the returned object lives.
 * The descriptor passes from the open call to the object, and closing it in the destructor gives
 * the lock up.
 */
#include "core/store/storelock.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace Core::detail {

StoreLock::~StoreLock()
{
#ifdef Q_OS_UNIX
    // A negative descriptor means there is nothing to close.
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go
#endif
}

QString StoreLock::lockPathOf(const QString &storePath)
{
    // For example, "data/store" gives "data/store.lock".
    return storePath + u".lock"_s;
}

std::unique_ptr<StoreLock> StoreLock::take(const QString &storePath, Outcome *outcome,
                                           QString *reason)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(lockPathOf(storePath));
    // O_CLOEXEC matters for the lock: a child program that inherited the descriptor would keep the
    // lock after this one closed it.
    const int fd =
        ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *outcome = Outcome::Failed;
        *reason = QString::fromLocal8Bit(::strerror(errno));
        return nullptr;
    }
    // One lock per open file: a second opener inside this same program is refused too.
    int result = 0;
    do {
        // LOCK_NB answers at once instead of waiting for the holder; a call broken off by a signal
        // is repeated.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        *outcome = error == EWOULDBLOCK ? Outcome::InUse : Outcome::Failed;
        *reason = QString::fromLocal8Bit(::strerror(error));
        return nullptr;
    }
    *outcome = Outcome::Held;
    return std::unique_ptr<StoreLock>(new StoreLock(fd));
#else
    Q_UNUSED(storePath);
    Q_UNUSED(reason);
    *outcome = Outcome::Held;
    return std::unique_ptr<StoreLock>(new StoreLock(-1));
#endif
}

} // namespace Core::detail
