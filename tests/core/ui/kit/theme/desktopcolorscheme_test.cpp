/*
 * Checks how the desktop's colour preference is decoded and how a change of it arrives over D-Bus.
 * The second test starts its own bus daemon, points the session bus address at it and registers a
 * portal there before creating the object under test, which must know the preference as soon as it
 * is built. A signal sent by hand then plays the part of the user switching schemes.
 */
#include "core/ui/kit/theme/desktopcolorscheme.h"

#include "support.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

using Core::Ui::DesktopColorScheme;

// The settings portal answers Read with the value wrapped in one or two variants, by version.
TEST(DesktopColorScheme, ReadsThePortalsValueHoweverItIsWrapped)
{
    struct Case
    {
        const char *name;
        QVariant value;
        // An empty optional means no usable preference, which is different from false, a
        // preference for light.
        std::optional<bool> dark;
    };
    // The wrapping must not alter the answer: a bare 2 and a 2 inside two variants both give
    // false.
    const Case cases[] = {
        {"prefers dark", QVariant::fromValue(1u), true},
        {"prefers light", QVariant::fromValue(2u), false},
        {"no preference", QVariant::fromValue(0u), std::nullopt},
        {"wrapped once", QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))), true},
        {"wrapped twice", QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(2u)))),
         false},
        {"not a number", QVariant(u"dark"_s), std::nullopt},
        {"nothing", QVariant(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopColorScheme::fromPortalValue(c.value), c.dark);
    }
}

namespace {

// A stand-in for the desktop's settings portal on a private session bus. It answers from its own
// thread, as the real portal answers from its own process.
class FakePortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Atomic because Read runs on the portal's thread while the object is created on the test's.
    std::atomic<uint> scheme = 1;

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group == QLatin1String("org.freedesktop.appearance") &&
            key == QLatin1String("color-scheme"))
            return QDBusVariant(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(scheme)))));
        return QDBusVariant(QVariant());
    }
};

struct PrivateBus
{
    PrivateBus()
    {
        // Without forking, the daemon stays this process's child, so kill() reaches it; its
        // address comes out on standard output, read below.
        daemon.start(u"dbus-daemon"_s,
                     {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        // On failure the address stays empty, which is what the test checks for.
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
            return;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon.kill();
        daemon.waitForFinished(2000);
    }
    QProcess daemon;
    QString address;
};

} // namespace

// The theme follows a desktop that switches between light and dark while the program runs.
TEST(DesktopColorScheme, FollowsThePortalWhileRunning)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());

    // With its own thread the portal can answer even while the test's thread is blocked waiting
    // for the reply.
    QThread portalThread;
    portalThread.start();
    FakePortal portal;
    portal.moveToThread(&portalThread);
    QDBusConnection portalBus = QDBusConnection::connectToBus(bus.address, u"portal"_s);
    // The object goes on the bus before the service name, so a caller that sees the name also
    // finds the object.
    ASSERT_TRUE(portalBus.registerObject(u"/org/freedesktop/portal/desktop"_s, &portal,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));

    DesktopColorScheme desktop;
    EXPECT_EQ(desktop.prefersDark(), true);

    int changes = 0;
    QObject::connect(&desktop, &DesktopColorScheme::changed, [&] { ++changes; });
    // The portal's own value stays 1 (dark), so the light answer below can only come from the
    // value 2 carried by this signal.
    QDBusMessage signal =
        QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                   u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    signal << u"org.freedesktop.appearance"_s << u"color-scheme"_s
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)));
    ASSERT_TRUE(portalBus.send(signal));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(desktop.prefersDark(), false);

    portalBus.unregisterObject(u"/org/freedesktop/portal/desktop"_s);
    QDBusConnection::disconnectFromBus(u"portal"_s);
    // The thread must have ended before these locals are destroyed: destroying a running QThread
    // aborts the program.
    portalThread.quit();
    portalThread.wait();
}

#include "desktopcolorscheme_test.moc"
