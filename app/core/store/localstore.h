#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace Core {

class Clock;
namespace detail {
class StoreFiles;
}

// The device's one persistent key-value store: values of three kinds (text, list of texts, integer)
// kept in memory and persisted as one JSON document in the application's support folder. Reads come
// from memory; writes change memory at once and complete when a write containing them is on disk.
// Bursts of writes are coalesced into one write done off the UI thread; the file is replaced
// atomically, the previous good document is kept whole as a backup, and the file is readable by its
// owner only. One opener at a time: the store is locked while it is loaded.
class LocalStore : public QObject
{
    Q_OBJECT
public:
    // What tests put under the store: its file operations, and the clock whose timers time the
    // pause before a retry and the limit on an awaited write's answer (the device's when not
    // given).
    struct Seams
    {
        std::shared_ptr<detail::StoreFiles> files;
        const Clock *clock = nullptr;
    };

    // A write someone awaits is answered within this time, on disk or not.
    static constexpr std::chrono::milliseconds AwaitedWriteLimit{2000};

    // A store persisted at `filePath` (tests pass a temporary path). Nothing is read until load().
    explicit LocalStore(QString filePath, QObject *parent = nullptr);
    LocalStore(QString filePath, Seams seams, QObject *parent = nullptr);
    ~LocalStore() override;

    // The store file of the running program inside the application's support folder.
    static QString defaultFilePath();

    // Loads the persisted document (once; later calls return at once, calls made while the first
    // load is under way wait for it). A damaged main file gives back what it still holds, merged
    // with the backup; bad files are moved aside. Fails with StoreInUseError while another opener
    // holds the store, with a LocalError when the folder or a file cannot be used at all; the next
    // call tries again.
    QCoro::Task<> load();
    bool isLoaded() const;
    // The load found the device's data damaged and started from what could still be read.
    bool recoveredFromDamage() const;

    std::optional<QString> getText(const QString &key) const;
    std::optional<QStringList> getTextList(const QString &key) const;
    std::optional<qint64> getInteger(const QString &key) const;
    // The value of any kind as text (a list joined with line breaks, an integer in digits).
    std::optional<QString> valueAsText(const QString &key) const;
    QStringList keys() const;
    bool contains(const QString &key) const;

    // Replace the value in memory at once; the task completes when it is on disk, or fails with a
    // LocalError when the write failed or did not end within AwaitedWriteLimit (memory keeps the
    // new value, and later writes carry it). A change is written at once, also after failures: only
    // the retries of changes already tried wait a pause that grows.
    QCoro::Task<> setText(const QString &key, QString value);
    QCoro::Task<> setTextList(const QString &key, QStringList value);
    QCoro::Task<> setInteger(const QString &key, qint64 value);
    QCoro::Task<> remove(const QString &key);
    // Removes every key that begins with `prefix` (one write).
    QCoro::Task<> removeWithPrefix(const QString &prefix);

    // Completes when every change made so far is on disk.
    QCoro::Task<> flush();

    // Ends the store's work now, as its destruction does: what changed is written here, on this
    // thread, and the tasks still waiting on it resume (a load that never finished fails). Owners
    // call it while the objects those tasks go on to use still exist. Changes made afterwards stay
    // in memory and are written when the store goes.
    void close();

    const QString &filePath() const;

    // How many documents were written to disk so far (for tests and measurements of coalescing).
    int writesDone() const;
    // How many writes failed so far (a failed write is tried again after a pause that grows).
    int writesFailed() const;
    // The folder of the store's files.
    QString folder() const;

private:
    class Private;
    Private *d;
};

} // namespace Core
