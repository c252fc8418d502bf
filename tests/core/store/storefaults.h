#pragma once

#include "core/store/storefiles.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace StoreTests {

// The device's files with the faults a shop's computer meets, put under the store in place of the
// real ones. Called on the store's worker thread; the test sets it up between writes.
class FaultyFiles final : public Core::detail::StoreFiles
{
public:
    // From the n-th write on (counting from 1), the disk is full: a write puts down half of its
    // bytes and fails, as a real full disk does.
    void fillDiskAtWrite(int n) { m_fullFrom = n; }
    void freeSpace() { m_fullFrom = 0; }

    // The power goes at step `n` of the writes from now (counting from 0): a write to a file puts
    // down `bytesKept` of its bytes (all of them when nothing), and that step and every later one
    // do nothing more.
    void cutPowerAtStep(int n, std::optional<qsizetype> bytesKept = std::nullopt)
    {
        m_steps = 0;
        m_cutAt = n;
        m_bytesKept = bytesKept;
    }
    int steps() const { return m_steps; }

    // Writes wait until released (a disk that stalls); stalled() tells that one is waiting.
    void stallWrites() { m_stall = true; }
    bool stalled() const { return m_stalled; }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stall = false;
        }
        m_wake.notify_all();
    }

    int writes() const { return m_writes; }

    // A file system that cannot swap two names in one step.
    void refuseSwaps() { m_noSwaps = true; }

    QString write(const QString &path, const QByteArrayList &parts) override
    {
        const int n = ++m_writes;
        {
            std::unique_lock lock(m_mutex);
            if (m_stall) {
                m_stalled = true;
                m_wake.wait(lock, [this] { return !m_stall; });
                m_stalled = false;
            }
        }
        if (m_fullFrom > 0 && n >= m_fullFrom) {
            const QByteArray all = parts.join();
            StoreFiles::write(path, {all.left(all.size() / 2)});
            return QStringLiteral("No queda espacio en el dispositivo");
        }
        if (cut()) {
            if (m_bytesKept)
                StoreFiles::write(path, {parts.join().left(*m_bytesKept)});
            else
                StoreFiles::write(path, parts);
            return QStringLiteral("sin corriente");
        }
        return StoreFiles::write(path, parts);
    }
    QString link(const QString &existing, const QString &newName) override
    {
        return cut() ? QStringLiteral("sin corriente") : StoreFiles::link(existing, newName);
    }
    QString rename(const QString &from, const QString &to) override
    {
        return cut() ? QStringLiteral("sin corriente") : StoreFiles::rename(from, to);
    }
    QString exchange(const QString &first, const QString &second) override
    {
        if (m_noSwaps)
            return QStringLiteral("no admitido");
        return cut() ? QStringLiteral("sin corriente") : StoreFiles::exchange(first, second);
    }

private:
    // Counts a step of a write; true once the power is gone.
    bool cut()
    {
        if (m_cutAt < 0)
            return false;
        return m_steps++ >= m_cutAt;
    }

    std::atomic<int> m_fullFrom = 0;
    std::atomic<int> m_writes = 0;
    std::atomic<int> m_steps = 0;
    std::atomic<int> m_cutAt = -1;
    std::optional<qsizetype> m_bytesKept;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stall = false;
    std::atomic<bool> m_stalled = false;
    std::atomic<bool> m_noSwaps = false;
};

// Counts the warnings of one logging category while it lives.
class WarningCounter
{
public:
    explicit WarningCounter(const char *category)
    {
        s_category = category;
        s_count = 0;
        m_previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    ~WarningCounter() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &)
    {
        if (type == QtWarningMsg && context.category && qstrcmp(context.category, s_category) == 0)
            ++s_count;
    }
    static inline const char *s_category = nullptr;
    static inline int s_count = 0;
    QtMessageHandler m_previous = nullptr;
};

} // namespace StoreTests
