#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace Core {

// Hands a downloaded installer over to the system: starts it detached and ends the program. Only
// where an installer of this program exists; elsewhere the banner says an update must be installed
// by hand.
class Installer
{
public:
    virtual ~Installer() = default;
    virtual bool isSupported() const = 0;
    // Starts the installer at `path` with `arguments`, not waiting for it; false when it could not
    // start.
    virtual bool start(const QString &path, const QStringList &arguments) = 0;
    // Ends the program (exit code 0).
    virtual void quitProgram() = 0;
};

// The arguments of a silent update that closes the program, updates it and opens it again.
QStringList silentInstallerArguments();

// The installer hand-over of the platform the program runs on.
std::unique_ptr<Installer> platformInstaller();

} // namespace Core
