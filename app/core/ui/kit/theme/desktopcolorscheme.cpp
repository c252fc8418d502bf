/*
 * Asks the desktop's settings portal over D-Bus for its light or dark preference and then listens
 * for changes. The constructor makes one blocking read and subscribes; later signals arrive in
 * settingChanged. Both paths decode the value with fromPortalValue and keep it in m_dark, and
 * changed() is emitted only when a signal alters that value, not for the first read.
 */
#include "core/ui/kit/theme/desktopcolorscheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

const QString kService = u"org.freedesktop.portal.Desktop"_s;
const QString kPath = u"/org/freedesktop/portal/desktop"_s;
const QString kInterface = u"org.freedesktop.portal.Settings"_s;
const QString kGroup = u"org.freedesktop.appearance"_s;
const QString kKey = u"color-scheme"_s;

// The portal wraps the value in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    // Checking the exact type ends the loop at the first value that is not a D-Bus variant,
    // however many layers there were.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus m_dark stays empty and no subscription is made, so the object remains silent
    // for its whole life.
    if (!bus.isConnected())
        return;
    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"Read"_s);
    read << kGroup << kKey;
    // A short limit: a desktop without the portal must not hold up the start.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 500);
    // An error reply, which includes a timeout, leaves m_dark empty; the subscription below is
    // still made, so a later signal can fill it.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_dark = fromPortalValue(reply.arguments().constFirst());
    bus.connect(kService, kPath, kInterface, u"SettingChanged"_s, this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
}

std::optional<bool> DesktopColorScheme::fromPortalValue(const QVariant &value)
{
    // A value that is not a number counts as no preference instead of passing as 0.
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

void DesktopColorScheme::settingChanged(const QString &group, const QString &key,
                                        const QDBusVariant &value)
{
    // The signal is shared by the portal's other settings, so those are dropped here.
    if (group != kGroup || key != kKey)
        return;
    const std::optional<bool> dark = fromPortalValue(value.variant());
    // Two empty optionals compare equal, so going from no preference to no preference emits
    // nothing.
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

} // namespace Core::Ui
