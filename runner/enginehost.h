#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

class QWidget;

// Loads the application library from data/app.so beside the executable (never from the working
// folder) and starts it inside the main window.
class EngineHost
{
public:
    // The library's path for a program living in `executableDir`.
    static QString libraryPath(const QString &executableDir);

    // Loads the library and calls its entry with the arguments. False, with error() set, when the
    // library or its entry is missing or the entry refuses to start.
    bool start(const QString &executableDir, QWidget *host, const QStringList &arguments);
    QString error() const { return m_error; }

private:
    QLibrary m_library;
    QString m_error;
};
