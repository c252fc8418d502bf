/*
 * Builds the main window, has EngineHost start the application library inside it and then runs
 * Qt's event loop. If the library cannot start, its error goes to standard error and the process
 * ends with 1 before the window is shown.
 */
#include "enginehost.h"
#include "firstframereport.h"
#include "heapsettings.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    HeapSettings::apply();
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"VendaliaPOS"_s);
    QApplication::setOrganizationName(u"Vendalia"_s);

    QWidget window;
    window.setObjectName(u"mainWindow"_s);
    window.setWindowTitle(u"Vendalia POS"_s);
    window.setGeometry(10, 10, 1280, 720);

    EngineHost engine;
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    if (!engine.start(QApplication::applicationDirPath(), &window, arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(engine.error()));
        return 1;
    }
    // Installed before show() so that the first paint cannot be missed.
    FirstFrameReport::watch(&window);
    window.show();
    return QApplication::exec();
}
