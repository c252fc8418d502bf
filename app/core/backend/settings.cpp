/*
 * Settles which backend the program talks to and derives every service address from that one
 * endpoint. fromBuildAndEnvironment starts from the build's address and key, lets non-empty
 * environment variables replace them, and reads a key file as the last resort. The URL methods all
 * go through service(), so they share the endpoint's host, port and any path it carries.
 */
#include "core/backend/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace Backend {

QString BackendSettings::defaultStandinKeyFile()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../.standin-data/gateway/anon_key"));
}

BackendSettings BackendSettings::fromBuildAndEnvironment(const QString &standinKeyFile)
{
    BackendSettings s;
    QString url = QString::fromUtf8(VENDALIA_DEFAULT_BACKEND_URL);
    QString key = QString::fromUtf8(VENDALIA_DEFAULT_BACKEND_KEY);
    const QString envUrl = qEnvironmentVariable("VENDALIA_BACKEND_URL").trimmed();
    const QString envKey = qEnvironmentVariable("VENDALIA_BACKEND_KEY").trimmed();
    if (!envUrl.isEmpty())
        url = envUrl;
    if (!envKey.isEmpty())
        key = envKey;
    // Reading the file is tied to the default address: with VENDALIA_BACKEND_URL pointing
    // elsewhere and no key set, the key stays empty.
    if (key.isEmpty() && url == QString::fromUtf8(VENDALIA_DEFAULT_BACKEND_URL) &&
        !standinKeyFile.isEmpty()) {
        QFile file(standinKeyFile);
        // A missing file has size 0 and then fails to open, so the key stays empty.
        if (file.size() < 4096 && file.open(QIODevice::ReadOnly))
            key = QString::fromUtf8(file.readAll()).trimmed();
    }
    s.endpoint = QUrl(url);
    s.apiKey = key;
    return s;
}

QString BackendSettings::projectRef() const
{
    return endpoint.host().section(QLatin1Char('.'), 0, 0);
}

QString BackendSettings::sessionStoreKey() const
{
    return u"sb-"_s + projectRef() + u"-auth-token"_s;
}

QUrl BackendSettings::service(const QString &path) const
{
    QUrl u = endpoint;
    QString base = u.path();
    // An endpoint path of "/api/" becomes "/api", so adding "/rest/v1" gives "/api/rest/v1"
    // without a double slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    u.setPath(base + path);
    u.setQuery(QString());
    u.setFragment(QString());
    return u;
}

QUrl BackendSettings::restUrl() const
{
    return service(u"/rest/v1"_s);
}
QUrl BackendSettings::authUrl() const
{
    return service(u"/auth/v1"_s);
}
QUrl BackendSettings::storageUrl() const
{
    return service(u"/storage/v1"_s);
}
QUrl BackendSettings::functionsUrl() const
{
    return service(u"/functions/v1"_s);
}

QUrl BackendSettings::realtimeUrl() const
{
    QUrl u = service(u"/realtime/v1/websocket"_s);
    u.setScheme(endpoint.scheme() == QLatin1String("https") ? u"wss"_s : u"ws"_s);
    return u;
}

} // namespace Backend
