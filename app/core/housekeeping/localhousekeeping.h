#pragma once

#include "core/json/row.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace Core {

class Clock;
class LocalStore;

// What housekeeping needs from the rest of the program. An empty member means the thing is not
// there (nobody signed in, no notification bar).
struct HousekeepingServices
{
    // The user's last pointer or key activity is less than 30 seconds old.
    std::function<bool()> wasActiveRecently;
    // The signed-in user's id, or nothing when nobody is signed in.
    std::function<std::optional<QString>()> signedInUserId;
    // The signed-in user's businesses (`mis_negocios` rows).
    std::function<QCoro::Task<Json>()> myBusinesses;
    // Shows `text` for `duration` in the root notification bar with an action button; false when
    // there is no bar to show it in.
    std::function<bool(const QString &text, std::chrono::milliseconds duration,
                       const QString &actionLabel, std::function<void()> action)>
        showActionNotice;
    // Shows `text` for 4 seconds in the root notification bar.
    std::function<void(const QString &text)> showNotice;
    // The system's folder-choice dialog; nothing when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString confirmLabel)> chooseFolder;
};

// What a copy of proof photos into a folder did.
struct SavedPhotos
{
    int copied = 0;
    QStringList failed; // file names that could not be copied
};

// The device's background tidying: kept copies of businesses the user no longer has, long-rejected
// offline sales, year-old transfer-proof photos (after a warning) and pictures nothing refers to.
// Runs its daily part at most every 20 hours and its weekly part at most every 7 days, never while
// the user is working, and bounds its file work so a large folder is worked off over several runs.
class LocalHousekeeping final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds dailyPeriod = std::chrono::hours(20);
    static constexpr std::chrono::milliseconds weeklyPeriod = std::chrono::hours(24 * 7);
    static constexpr std::chrono::milliseconds idleRetry = std::chrono::seconds(60);
    static constexpr int maxFilesPerRun = 200;
    static constexpr std::chrono::milliseconds maxFileWork = std::chrono::seconds(2);

    LocalHousekeeping(LocalStore &store, Clock &clock, HousekeepingServices services,
                      QObject *parent = nullptr);

    // The start-up's entry: runs now when the user is idle, else tries again in 60 seconds.
    void runWhenIdle();
    // One run: the daily jobs when due, then the picture purge when that is due too. Never fails.
    QCoro::Task<> run();

    // The daily jobs, in the order a run takes them. Each fails only when its stored document
    // cannot be used; the run then ends without its stamp.
    QCoro::Task<> purgeForeignBusinessCaches();
    QCoro::Task<> purgeOldRejectedSales();
    QCoro::Task<> purgeOldTransferProofs();
    // The weekly job (also after every cash cut); never fails, does nothing while another job runs.
    QCoro::Task<> purgeOrphanPhotos();
    // The warning's "Guardar en una carpeta": copies the photos into a folder the user picks.
    QCoro::Task<SavedPhotos> saveProofPhotosToFolder(QStringList paths);

    bool isBusy() const { return m_busy; }
    const QTimer &idleRetryTimer() const { return m_retry; }
    // The folder of pictures the weekly job tidies (the photo store's by default).
    void setPictureFolder(QString folder) { m_pictureFolder = std::move(folder); }

private:
    bool isDue(const QString &stampKey, std::chrono::milliseconds period) const;

    LocalStore &m_store;
    Clock &m_clock;
    HousekeepingServices m_services;
    QString m_pictureFolder;
    QTimer m_retry;
    bool m_busy = false;
};

// Copies `paths` into `folder` under their own names; a name already taken gets " (2)", " (3)" …
// before its extension, so nothing there is overwritten.
SavedPhotos copyPhotosToFolder(const QStringList &paths, const QString &folder);

// Removes every kept copy of backend reads ("cache:" keys); the "sync:" records stay. Never fails.
QCoro::Task<> purgeCachedData(LocalStore &store);

// Store keys housekeeping reads and writes.
namespace HousekeepingKeys {
inline constexpr auto daily = "limpieza:diaria";
inline constexpr auto weekly = "limpieza:semanal";
inline constexpr auto proofNotice = "limpieza:aviso_comprobantes";
// JSON object: sale id of a proof photo near its deletion → when it was in a notice (ms).
inline constexpr auto proofsWarned = "limpieza:aviso_comprobantes_fotos";
inline constexpr auto rejectedSales = "outbox:rechazadas";
inline constexpr auto transferProofs = "comprobantes_transferencia";
} // namespace HousekeepingKeys

} // namespace Core
