#include "core/ui/kit/theme/desktopcolorscheme.h"

#include "support.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QThread>

#include <atomic>

using Core::Ui::DesktopColorScheme;

// The settings portal answers Read with the value wrapped in one or two variants, by version.
TEST(DesktopColorScheme, ReadsThePortalsValueHoweverItIsWrapped)
{
    struct Case
    {
        const char *name;
        QVariant value;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"prefers dark", QVariant::fromValue(1u), true},
        {"prefers light", QVariant::fromValue(2u), false},
        {"no preference", QVariant::fromValue(0u), std::nullopt},
        {"wrapped once", QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))), true},
        {"wrapped twice", QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(2u)))), false},
        {"not a number", QVariant(QStringLiteral("dark")), std::nullopt},
        {"nothing", QVariant(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopColorScheme::fromPortalValue(c.value), c.dark);
    }
}

namespace {

// A stand-in for the desktop's settings portal on a private session bus. It answers from its own thread,
// as the real portal answers from its own process.
class FakePortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    std::atomic<uint> scheme = 1;

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(scheme)))));
        return QDBusVariant(QVariant());
    }
};

struct PrivateBus
{
    PrivateBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                      QStringLiteral("--print-address=1")});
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

    QThread portalThread;
    portalThread.start();
    FakePortal portal;
    portal.moveToThread(&portalThread);
    QDBusConnection portalBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("portal"));
    ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    DesktopColorScheme desktop;
    EXPECT_EQ(desktop.prefersDark(), true);

    int changes = 0;
    QObject::connect(&desktop, &DesktopColorScheme::changed, [&] { ++changes; });
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)));
    ASSERT_TRUE(portalBus.send(signal));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(desktop.prefersDark(), false);

    portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    portalThread.quit();
    portalThread.wait();
}

#include "desktopcolorscheme_test.moc"
