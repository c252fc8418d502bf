#pragma once

#include <QString>

#include <memory>

namespace Core::detail {

// The store's exclusive lock, held while one program has the store open: a lock on a file beside
// the store that the system lets go when the program ends, also by a crash, so it never goes stale.
// A second opener, in this program or another, is refused while it is held.
class StoreLock
{
public:
    enum class Outcome { Held, InUse, Failed };
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;
    ~StoreLock();

    // Takes the lock of the store at `storePath` (its folder must exist). Nothing unless Held;
    // `reason` says why when Failed.
    static std::unique_ptr<StoreLock> take(const QString &storePath, Outcome *outcome,
                                           QString *reason);
    static QString lockPathOf(const QString &storePath);

private:
    explicit StoreLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace Core::detail
