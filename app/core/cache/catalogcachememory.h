#pragma once

#include "core/cache/catalogcachecopy.h"
#include "core/store/localstoreworker.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>

namespace Core {
class LocalStore;
}

namespace Core::detail {

// The decoded kept copies of one local store, by cache key, and the thread that decodes, applies
// and encodes them so that the UI thread does not. A copy is used only while the store still holds
// the very text it was decoded from or encoded to (the store's texts are implicitly shared, so this
// is a pointer comparison, with a comparison of the texts as fallback). Copies whose text the store
// no longer holds (replaced by another writer, or removed at sign-out) are let go at the next call
// and after each write of the store. Lives as a child of its store; all calls on the UI thread.
class CatalogMemory final : public QObject
{
public:
    static CatalogMemory &of(LocalStore &store);
    ~CatalogMemory() override;

    // The copy decoded from `text`, when it is the one kept for `key`.
    KeptCopyPtr find(const QString &key, const QString &text);
    // Keeps `copy` as the decoding of `text` for `key`, when the store holds that text under
    // "cache:" + key.
    void keep(const QString &key, const QString &text, KeptCopyPtr copy);
    // Lets go of the copies whose text the store no longer holds.
    void sweep();
    // Lets go of the copy kept for `key`.
    void forget(const QString &key);
    // How many copies are kept (for tests).
    int size() const { return int(m_entries.size()); }
    // How many runs on the worker threads of all stores have not resumed their caller yet (for
    // tests, which let them end before they close a store).
    static int runsInFlight() { return s_runsInFlight.load(); }

    // Drops a reference on the worker thread, so that freeing a large copy does not cost the UI
    // thread.
    template <typename T>
    void letGo(T &&value)
    {
        m_worker.post([v = std::forward<T>(value)]() mutable { v = {}; });
    }

    // `co_await memory.run<R>(job)`: runs `job` on the worker thread and resumes on the UI thread
    // with its result (or its exception). Name the awaiter before awaiting it.
    template <typename R>
    class Run
    {
    public:
        Run(CatalogMemory &memory, std::function<R()> job)
            : m_memory(&memory), m_job(std::move(job))
        {
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            s_runsInFlight.fetch_add(1);
            m_memory->m_pendingRuns.fetch_add(1);
            m_memory->m_worker.post([this, handle] {
                {
                    // The job and its captures are gone before the UI thread resumes.
                    std::function<R()> job = std::move(m_job);
                    try {
                        m_result.emplace(job());
                    } catch (...) {
                        m_error = std::current_exception();
                    }
                }
                CatalogMemory *memory = m_memory;
                QMetaObject::invokeMethod(
                    memory,
                    [memory, handle] {
                        memory->m_pendingRuns.fetch_sub(1);
                        s_runsInFlight.fetch_sub(1);
                        handle.resume();
                    },
                    Qt::QueuedConnection);
            });
        }
        R await_resume()
        {
            if (m_error)
                std::rethrow_exception(m_error);
            return std::move(*m_result);
        }

    private:
        CatalogMemory *m_memory;
        std::function<R()> m_job;
        std::optional<R> m_result;
        std::exception_ptr m_error;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CatalogMemory(LocalStore &store);

    static inline std::atomic<int> s_runsInFlight{0};
    // Runs of this store whose caller has not resumed yet; their resumes go with this object.
    std::atomic<int> m_pendingRuns{0};

    struct Entry
    {
        QString text;
        KeptCopyPtr copy;
    };
    // Whether the store still holds `entry`'s text under the key (adopting the store's text when
    // equal).
    bool current(const QString &key, Entry &entry);

    LocalStore &m_store;
    QHash<QString, Entry> m_entries;
    StoreWorker m_worker; // last: stopped (its jobs done) before the rest goes
};

} // namespace Core::detail
