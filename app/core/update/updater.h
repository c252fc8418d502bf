#pragma once

#include "core/clock/clock.h"
#include "core/update/installer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Core {

// The version this build carries ("1.0.12" unless the build says otherwise).
QString builtInVersion();
// The build's update folder address (empty: the program never looks for updates).
QString defaultUpdateFolder();

// A newer version offered by the download site.
struct UpdateInfo
{
    QString version;
    QString url;    // the installer's address
    QString sha256; // lower-case hex digest the installer must have
};

// True when `candidate` is newer than `current`: the first three pieces (split at ".", "+" or "-")
// compared as whole numbers, anything that is not one counting as 0.
bool compareVersions(const QString &candidate, const QString &current = builtInVersion());

// The update info in a `version.json` body: nothing unless it is an object whose `version` is
// digits.digits.digits and whose `sha256` is a SHA-256 hex digest.
std::optional<UpdateInfo> parseUpdateInfo(const QByteArray &body, const QString &folder);

// The update folder is usable: an https address, or an http one on this machine when
// `allowLoopbackHttp`.
bool isAllowedUpdateFolder(const QUrl &folder, bool allowLoopbackHttp);

// Download progress from the chunks received: a fraction of the announced length, never above 1;
// nothing when no length was announced.
class DownloadProgress
{
public:
    explicit DownloadProgress(qint64 total) : m_total(total) {}
    std::optional<double> add(qint64 chunk);
    qint64 received() const { return m_received; }

private:
    qint64 m_total;
    qint64 m_received = 0;
};

// Finds and installs updates from the download site. Holds its own network access for the whole run
// (it lives as long as the banner); the installer is written into a fresh private temporary folder
// and started only when its length and SHA-256 match what the site announced.
class Updater final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString folder = defaultUpdateFolder();
        QString currentVersion = builtInVersion();
        std::chrono::milliseconds checkTimeout = std::chrono::seconds(10); // on `clock`
        const Clock *clock = &systemClock();
        bool allowLoopbackHttp = false;       // tests' loopback server
        std::unique_ptr<Installer> installer; // the platform's when not given
    };

    explicit Updater(Options options, QObject *parent = nullptr);
    ~Updater() override;

    const QString &currentVersion() const { return m_options.currentVersion; }
    // An update folder is set and allowed.
    bool isConfigured() const;
    // The installer can be handed over on this system.
    bool canInstall() const;

    // The site's newest version, or nothing; never fails.
    QCoro::Task<std::optional<UpdateInfo>> fetchUpdateInfo();
    // Downloads the installer, checks it, starts it and ends the program. Fails with a PlainMessage
    // ("No se pudo descargar la actualización (404).") or a NetworkError.
    QCoro::Task<> downloadAndInstallUpdate(UpdateInfo info, std::function<void(double)> progress);

    // Where the last download was written (tests).
    const QString &lastDownloadPath() const { return m_lastPath; }

private:
    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QString m_lastPath;
};

} // namespace Core
