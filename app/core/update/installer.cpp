#include "core/update/installer.h"

#include <QCoreApplication>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace Core {

namespace {

class DetachedInstaller final : public Installer
{
public:
    bool isSupported() const override { return true; }
    bool start(const QString &path, const QStringList &arguments) override
    {
        // True means the process was launched, not that the installation succeeded; the child
        // outlives this program.
        return QProcess::startDetached(path, arguments);
    }
    // exit only asks the event loop to stop, so control returns to the caller first.
    void quitProgram() override { QCoreApplication::exit(0); }
};

class NoInstaller final : public Installer
{
public:
    bool isSupported() const override { return false; }
    bool start(const QString &, const QStringList &) override { return false; }
    void quitProgram() override {}
};

} // namespace

QStringList silentInstallerArguments()
{
    return {u"/SILENT"_s, u"/SUPPRESSMSGBOXES"_s, u"/NORESTART"_s, u"/CLOSEAPPLICATIONS"_s,
            u"/RESTARTAPPLICATIONS"_s};
}

std::unique_ptr<Installer> platformInstaller()
{
#ifdef Q_OS_WIN
    return std::make_unique<DetachedInstaller>();
#else
    return std::make_unique<NoInstaller>();
#endif
}

} // namespace Core
