/*
 * Picks the web version's address from the environment or the build, checks it, and sets it into
 * the line that shows the booking link.
 */
#include "business/settings/bookinglink.h"

#include <QUrl>
#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace Business {

std::optional<QString> webVersionAddress()
{
    return webVersionAddress(QString::fromUtf8(VENDALIA_DEFAULT_WEB_URL),
                             qEnvironmentVariable("VENDALIA_WEB_URL"));
}

std::optional<QString> webVersionAddress(const QString &fromBuild, const QString &fromEnvironment)
{
    QString address = fromEnvironment.trimmed();
    // Only a blank environment value falls back to the build's; one that is set but wrong yields
    // nothing.
    if (address.isEmpty())
        address = fromBuild.trimmed();
    // bookingLinkText adds its own "/", so one left here would be doubled.
    while (address.endsWith(u'/'))
        address.chop(1);
    const QUrl url(address, QUrl::StrictMode);
    // A query or fragment is refused because "/?reservar=" and the tenant id are appended straight
    // to the address.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != "https"_L1 && url.scheme() != "http"_L1) || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    return address;
}

QString bookingLinkText(const std::optional<QString> &webAddress, const QString &tenantId)
{
    // Without a web version's address the line keeps its placeholder where the address goes.
    return u"Enlace: "_s + webAddress.value_or(u"<dirección de la versión web>"_s) + u"/?reservar="_s +
           tenantId;
}

} // namespace Business
