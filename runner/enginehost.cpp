/*
 * Loads the application's shared library, finds its entry by exported name and calls it with the
 * host widget and a C-style argument list. start takes these steps in order and stops at the first
 * that fails, leaving its text for error().
 */
#include "enginehost.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

using namespace Qt::StringLiterals;

using EntryFunction = int (*)(QWidget *, int, const char *const *);

QString EngineHost::libraryPath(const QString &executableDir)
{
    return QDir(executableDir).absoluteFilePath(u"data/app.so"_s);
}

bool EngineHost::start(const QString &executableDir, QWidget *host, const QStringList &arguments)
{
    const QString path = libraryPath(executableDir);
    if (!QFileInfo::exists(path)) {
        m_error = u"No se encontró la biblioteca de la aplicación: "_s + path;
        return false;
    }
    m_library.setFileName(path);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    const auto entry = reinterpret_cast<EntryFunction>(m_library.resolve("vendalia_app_start"));
    if (!entry) {
        m_error = u"La biblioteca no tiene su punto de entrada: "_s + path;
        return false;
    }
    // utf8 owns the bytes and argv only points into them, so utf8 must be complete before the
    // pointers are taken and must outlive the entry call.
    std::vector<QByteArray> utf8;
    utf8.reserve(arguments.size());
    for (const QString &a : arguments)
        utf8.push_back(a.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &a : utf8)
        argv.push_back(a.constData());
    // The closing null follows the C convention and is not part of the count passed.
    argv.push_back(nullptr);
    const int code = entry(host, int(utf8.size()), argv.data());
    if (code != 0) {
        m_error = u"La aplicación no pudo iniciar (código %1)."_s.arg(code);
        return false;
    }
    return true;
}
