#include "core/backend/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace Backend {

QString BackendSettings::defaultStandinKeyFile()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../.standin-data/gateway/anon_key"));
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
    if (key.isEmpty() && url == QString::fromUtf8(VENDALIA_DEFAULT_BACKEND_URL) && !standinKeyFile.isEmpty()) {
        QFile file(standinKeyFile);
        if (file.size() < 4096 && file.open(QIODevice::ReadOnly))
            key = QString::fromUtf8(file.readAll()).trimmed();
    }
    s.endpoint = QUrl(url);
    s.apiKey = key;
    return s;
}

QString BackendSettings::projectRef() const { return endpoint.host().section(QLatin1Char('.'), 0, 0); }

QString BackendSettings::sessionStoreKey() const
{
    return QStringLiteral("sb-") + projectRef() + QStringLiteral("-auth-token");
}

QUrl BackendSettings::service(const QString &path) const
{
    QUrl u = endpoint;
    QString base = u.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    u.setPath(base + path);
    u.setQuery(QString());
    u.setFragment(QString());
    return u;
}

QUrl BackendSettings::restUrl() const { return service(QStringLiteral("/rest/v1")); }
QUrl BackendSettings::authUrl() const { return service(QStringLiteral("/auth/v1")); }
QUrl BackendSettings::storageUrl() const { return service(QStringLiteral("/storage/v1")); }
QUrl BackendSettings::functionsUrl() const { return service(QStringLiteral("/functions/v1")); }

QUrl BackendSettings::realtimeUrl() const
{
    QUrl u = service(QStringLiteral("/realtime/v1/websocket"));
    u.setScheme(endpoint.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return u;
}

} // namespace Backend
