/*
 * Puts notices in the bar of the frame around a widget, and turns the outcome of an awaited action
 * into such a notice. runWithFeedback() watches its context from before the await, so afterwards
 * it can tell whether that widget still exists and is shown.
 */
#include "core/ui/kit/frame/notices.h"

#include "core/errors/translate.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace Core::Ui {

void showNotice(const QWidget *context, const QString &text)
{
    MainFrame *frame = MainFrame::of(context);
    if (!frame) {
        qWarning("showNotice: no main frame for the notice");
        return;
    }
    frame->notices()->showNotice(text);
}

bool isStillShown(const QWidget *widget)
{
    if (!widget)
        return false;
    const QWidget *w = widget;
    for (; w; w = w->parentWidget()) {
        if (isMarkedClosed(w))
            return false;
        // Pages under the top one are hidden by the navigator, not closed.
        const bool navigatorPage = qobject_cast<const Navigator *>(w->parentWidget()) != nullptr;
        // isHidden() is false for a child whose parent alone is hidden, so each level is tested on
        // the way up to the window.
        if (w->isHidden() && !navigatorPage && !w->isWindow())
            return false;
        if (w->isWindow())
            break;
    }
    return w && w->isVisible();
}

QCoro::Task<bool> runWithFeedback(QWidget *context, QCoro::Task<> action,
                                  std::optional<QString> successText)
{
    const FlowRun flow = ScreenFlow::watch(context);
    std::optional<QString> failure;
    try {
        co_await action;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    } catch (...) {
        failure = u"Ocurrió un error inesperado."_s;
    }
    // Success and failure both pass this check before screen() is used, since the context may have
    // been deleted during the await.
    if (!flow.shown())
        co_return !failure.has_value();
    if (failure) {
        showNotice(flow.screen(), *failure);
        co_return false;
    }
    // An empty text counts as none: the result is true without a notice.
    if (successText && !successText->isEmpty())
        showNotice(flow.screen(), *successText);
    co_return true;
}

} // namespace Core::Ui
