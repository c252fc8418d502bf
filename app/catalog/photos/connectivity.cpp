/*
 * Tells whether the device is online by racing a host look-up against a timer. Both complete the
 * same shared answer, the coroutine waits for it, and when the coroutine ends the receiver goes
 * with it, which disconnects whichever side has not fired.
 */
#include "catalog/photos/connectivity.h"

#include "core/async/completion.h"

#include <QHostInfo>
#include <QObject>
#include <QTimer>

#include <memory>

namespace Catalog {

QCoro::Task<bool> hasInternet(QString host, std::chrono::milliseconds limit)
{
    Core::Ui::Completion<bool> answer;
    // The receiver ends the look-up's callback and the timer once the answer is in.
    auto receiver = std::make_shared<QObject>();
    QHostInfo::lookupHost(host, receiver.get(), [answer](const QHostInfo &info) {
        bool reachable = false;
        // A look-up that reports no error still counts as unreachable unless it yields a non-null
        // address.
        if (info.error() == QHostInfo::NoError)
            for (const QHostAddress &address : info.addresses())
                reachable = reachable || !address.isNull();
        answer.complete(reachable);
    });
    QTimer::singleShot(limit, receiver.get(), [answer] { answer.complete(false); });
    const bool reachable = co_await answer;
    co_return reachable;
}

} // namespace Catalog
