#include "firstframereport.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

bool insideRootView(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (widget->objectName() == QLatin1String("rootView"))
            return true;
    return false;
}

} // namespace

void FirstFrameReport::watch(QWidget *window)
{
    if (qEnvironmentVariableIsEmpty("VENDALIA_REPORT_FIRST_FRAME"))
        return;
    // The first frame that shows the application's content, not the empty window before it.
    qApp->installEventFilter(new FirstFrameReport(window));
}

bool FirstFrameReport::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = static_cast<QWidget *>(parent());
    auto *widget = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::Paint && widget && widget->window() == window &&
        insideRootView(widget)) {
        qApp->removeEventFilter(this);
        // Reported once the painted frame has been handed to the screen.
        QTimer::singleShot(0, this, [this] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
            deleteLater();
        });
    }
    return false;
}
