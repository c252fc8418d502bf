/*
 * Looks up the update offered by the download site, then downloads, verifies and starts its
 * installer. fetchUpdateInfo reads version.json under the configured folder and parseUpdateInfo
 * turns the body into the UpdateInfo that downloadAndInstallUpdate takes. Neither compares
 * versions; that is left to the caller through compareVersions. Both requests share one network
 * access and may find the updater destroyed after a wait, so they test a QPointer to it before
 * going on. A failed check yields nothing, while a failed download throws.
 */
#include "core/update/updater.h"

#include "core/errors/failures.h"
#include "core/json/row.h"
#include "core/update/installer.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#ifndef VENDALIA_APP_VERSION
#define VENDALIA_APP_VERSION "1.0.12"
#endif
#ifndef VENDALIA_UPDATE_URL
#define VENDALIA_UPDATE_URL ""
#endif

using namespace Qt::StringLiterals;

namespace Core {

namespace {

const QString installerName = u"VendaliaPOS-Setup.exe"_s;

// Owns a reply of the updater's network access; the reply may already be gone with it.
class ReplyPtr
{
public:
    explicit ReplyPtr(QNetworkReply *reply) : m_reply(reply) {}
    ReplyPtr(const ReplyPtr &) = delete;
    ReplyPtr &operator=(const ReplyPtr &) = delete;
    ~ReplyPtr()
    {
        if (!m_reply)
            return;
        // abort() emits finished at once, so the connections go first; otherwise slots would run
        // while their coroutine is being torn down.
        m_reply->disconnect();
        if (m_reply->isRunning())
            m_reply->abort();
        // The coroutine may have been resumed by this reply's own signal, so deletion waits for
        // the event loop.
        m_reply->deleteLater();
    }
    QNetworkReply *get() const { return m_reply.data(); }
    QNetworkReply *operator->() const { return m_reply.data(); }
    explicit operator bool() const { return !m_reply.isNull(); }

private:
    // Turns null when the network access deletes its child replies, which makes the destructor a
    // no-op.
    QPointer<QNetworkReply> m_reply;
};

QNetworkRequest updateRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    // Follows a redirect only when it stays as safe: https never moves to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}

// Gives 0 when no HTTP answer arrived, since the attribute is then unset; the download uses this
// to tell a network failure from a refused request.
int statusOf(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A missing piece counts as 0, so "1.2" compares like "1.2.0". A number too large for qint64 also
// counts as 0.
qint64 versionPiece(const QStringList &pieces, int index)
{
    if (index >= pieces.size())
        return 0;
    const QString &piece = pieces.at(index);
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    if (!digits.match(piece).hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

QString builtInVersion()
{
    return QString::fromUtf8(VENDALIA_APP_VERSION);
}

QString defaultUpdateFolder()
{
    return QString::fromUtf8(VENDALIA_UPDATE_URL);
}

// For "1.0.12" against "1.0.9" the first two pieces tie and 12 > 9 gives true, where comparing as
// text would say the opposite. Equal versions give false, and so does "1.0.12-beta" against
// "1.0.12", because a fourth piece is not looked at.
bool compareVersions(const QString &candidate, const QString &current)
{
    static const QRegularExpression separators(u"[.+-]"_s);
    const QStringList mine = candidate.split(separators);
    const QStringList theirs = current.split(separators);
    for (int i = 0; i < 3; ++i) {
        const qint64 a = versionPiece(mine, i);
        const qint64 b = versionPiece(theirs, i);
        if (a != b)
            return a > b;
    }
    return false;
}

std::optional<UpdateInfo> parseUpdateInfo(const QByteArray &body, const QString &folder)
{
    const std::optional<Json> document = parseJson(body);
    if (!document || !document->is_object())
        return std::nullopt;
    const QString version = text(*document, "version");
    static const QRegularExpression shape(u"^[0-9]+\\.[0-9]+\\.[0-9]+$"_s);
    // The version becomes part of the installer's address below; digits and dots need no escaping
    // there.
    if (!maybeText(*document, "version") || !shape.match(version).hasMatch())
        return std::nullopt;
    // Lowered before the match, so a digest published in upper case is accepted too.
    const QString sha256 = text(*document, "sha256").toLower();
    static const QRegularExpression digest(u"^[0-9a-f]{64}$"_s);
    if (!digest.match(sha256).hasMatch())
        return std::nullopt;
    // Version 1.2.3 gives the folder followed by "/VendaliaPOS-Setup.exe?v=1.2.3", so the folder
    // is expected without a trailing slash. The query changes with the version, which keeps a
    // cached older installer from answering for a newer one.
    return UpdateInfo{version, folder + u'/' + installerName + u"?v="_s + version, sha256};
}

// Also applied to the full installer address before a download, not only to the folder.
bool isAllowedUpdateFolder(const QUrl &folder, bool allowLoopbackHttp)
{
    if (!folder.isValid() || folder.host().isEmpty())
        return false;
    if (folder.scheme() == u"https"_s)
        return true;
    if (folder.scheme() != u"http"_s || !allowLoopbackHttp)
        return false;
    // QHostAddress parses numeric addresses only and looks up no names, so "localhost" is compared
    // as text.
    const QHostAddress host(folder.host());
    return folder.host() == u"localhost"_s || (!host.isNull() && host.isLoopback());
}

std::optional<double> DownloadProgress::add(qint64 chunk)
{
    // Counted even when the total is unknown, because received() is later checked against the
    // announced length. With a total of 200, chunks of 50 and 170 give 0.25 and then 1.0, capped
    // from 1.1.
    m_received += chunk;
    if (m_total <= 0)
        return std::nullopt;
    return std::min(1.0, double(m_received) / double(m_total));
}

Updater::Updater(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_network(std::make_unique<QNetworkAccessManager>())
{
    // canInstall and the download dereference the installer without a test, so a missing one is
    // filled in here.
    if (!m_options.installer)
        m_options.installer = platformInstaller();
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
Updater::~Updater() = default;

bool Updater::isConfigured() const
{
    return isAllowedUpdateFolder(QUrl(m_options.folder), m_options.allowLoopbackHttp);
}

bool Updater::canInstall() const
{
    return m_options.installer->isSupported();
}

QCoro::Task<std::optional<UpdateInfo>> Updater::fetchUpdateInfo()
{
    if (!isConfigured())
        co_return std::nullopt;
    QPointer<Updater> self(this);
    const QString folder = m_options.folder;
    // The clock's milliseconds make each check's address differ, so caches on the way do not
    // answer with an old file.
    const QUrl url(folder + u"/version.json?t="_s + QString::number(m_options.clock->nowMs()));
    ReplyPtr reply(m_network->get(updateRequest(url)));
    const std::unique_ptr<Timer> limit = m_options.clock->newTimer();
    // On timeout the abort finishes the reply with an error, which ends the wait below and yields
    // nothing.
    limit->start(m_options.checkTimeout, [answer = QPointer<QNetworkReply>(reply.get())] {
        if (answer)
            answer->abort();
    });
    // A reply that has already finished does not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    if (!self || !reply || reply->error() != QNetworkReply::NoError ||
        statusOf(*reply.get()) != 200)
        co_return std::nullopt;
    co_return parseUpdateInfo(reply->readAll(), folder);
}

QCoro::Task<> Updater::downloadAndInstallUpdate(UpdateInfo info,
                                                std::function<void(double)> progress)
{
    QPointer<Updater> self(this);
    if (!canInstall())
        throw PlainMessage(u"En este equipo la actualización se instala a mano."_s);
    const QUrl url(info.url);
    if (!isAllowedUpdateFolder(url, m_options.allowLoopbackHttp))
        throw PlainMessage(u"No se pudo descargar la actualización."_s);

    // The folder removes itself on every throw or early return until setAutoRemove(false). It is
    // declared before the file, so the file is destroyed, and thereby closed, first.
    QTemporaryDir folder(QDir::tempPath() + u"/vendalia-update-XXXXXX"_s); // private to this user
    if (!folder.isValid())
        throw LocalError(u"Preparar la actualización"_s, QDir::tempPath(), folder.errorString());
    const QString path = QDir(folder.path()).filePath(installerName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw LocalError(u"Guardar la actualización"_s, path, file.errorString());
    m_lastPath = path;

    ReplyPtr reply(m_network->get(updateRequest(url)));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::optional<DownloadProgress> counter;
    bool writeFailed = false;
    QNetworkReply *raw = reply.get();
    // Each chunk is written and hashed as it arrives, so the installer is never held whole in
    // memory. The body of an answer other than 200 is neither written nor counted.
    connect(raw, &QIODevice::readyRead, raw, [&, raw] {
        if (statusOf(*raw) != 200)
            return;
        // Created at the first chunk because the length is known only once the headers are in;
        // without that header it is 0 and no progress is reported.
        if (!counter)
            counter.emplace(raw->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        const QByteArray chunk = raw->readAll();
        // Only noted here, since an exception must not leave a slot; the coroutine throws after
        // the wait.
        if (file.write(chunk) != chunk.size())
            writeFailed = true;
        hash.addData(chunk);
        if (const std::optional<double> fraction = counter->add(chunk.size()); fraction && progress)
            progress(*fraction);
    });
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    if (!self || !reply)
        co_return;
    raw->disconnect(raw, &QIODevice::readyRead, nullptr, nullptr);
    file.close();

    const int status = statusOf(*raw);
    // remove() works with auto-removal off as well, which the failed start at the end depends on.
    const auto discard = [&] {
        QFile::remove(path);
        folder.remove();
    };
    // Tested before error(), because Qt reports a 404 as an error too and the status would be lost
    // from the message. Status 0 falls through to the network failure below.
    if (status != 0 && status != 200) {
        discard();
        throw PlainMessage(u"No se pudo descargar la actualización ("_s + QString::number(status) +
                           u")."_s);
    }
    if (raw->error() != QNetworkReply::NoError) {
        const QString reason = raw->errorString();
        discard();
        throw NetworkError(reason);
    }
    if (writeFailed) {
        discard();
        throw LocalError(u"Guardar la actualización"_s, path, file.errorString());
    }
    const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const qint64 received = counter ? counter->received() : 0;
    // With 1000 bytes announced and 990 received the download is incomplete; when no length was
    // announced the digest alone decides.
    const bool complete = announced <= 0 || received == announced;
    if (!complete || QString::fromLatin1(hash.result().toHex()) != info.sha256.toLower()) {
        discard();
        throw PlainMessage(u"La actualización descargada llegó incompleta. Inténtalo de nuevo."_s);
    }
    folder.setAutoRemove(false); // the installer runs from here after the program ends
    if (!m_options.installer->start(path, silentInstallerArguments())) {
        discard();
        throw PlainMessage(u"No se pudo abrir el instalador de la actualización."_s);
    }
    m_options.installer->quitProgram();
}

} // namespace Core
