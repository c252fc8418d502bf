/*
 * Decides whether an address has a program to open it, and opens it through QDesktopServices. Web
 * addresses are answered without starting a process; other schemes cost an xdg-mime run, awaited
 * so that the window stays responsive. The two methods are independent: open does not repeat the
 * check.
 */
#include "core/ui/platform/desktopurlopening.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>

#include <QCoroProcess>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Core::Ui {

QCoro::Task<bool> DesktopUrlOpening::canOpen(QUrl address)
{
    const QString scheme = address.scheme().toLower();
    if (scheme == u"http"_s || scheme == u"https"_s)
        co_return true;
    // A scheme is letters, digits, "+", "-" and "."; anything else is never handed on.
    static const QRegularExpression schemePattern(u"^[a-z][a-z0-9+.-]*$"_s);
    // The pattern needs a leading letter, so an address without a scheme also ends here.
    if (!schemePattern.match(scheme).hasMatch())
        co_return false;
    auto process = std::make_unique<QProcess>();
    process->setProgram(u"xdg-mime"_s);
    // For mailto:someone the last argument becomes x-scheme-handler/mailto.
    process->setArguments({u"query"_s, u"default"_s, u"x-scheme-handler/"_s + scheme});
    auto started = qCoro(*process).start(QIODevice::ReadOnly, 3s);
    if (!co_await started)
        co_return false;
    auto finished = qCoro(*process).waitForFinished(3s);
    if (!co_await finished) {
        // QProcess must not be destroyed while its program runs, so it is killed and given up to
        // one second to end; this short wait does block.
        process->kill();
        process->waitForFinished(1000);
        co_return false;
    }
    // A clean exit is not enough: empty output means that no handler was named.
    co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 &&
        !process->readAllStandardOutput().trimmed().isEmpty();
}

bool DesktopUrlOpening::open(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}

} // namespace Core::Ui
