/*
 * Checks the options, starts the gateway on the loopback address and then lives in Qt's event
 * loop. A missing --database or --data ends the program with code 2 and a failed listen with code
 * 1, both with a message on stderr.
 */
#include "gateway/gateway.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

// `standin --database CONNINFO --data DIR --port N`: serves the stand-in backend on localhost.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("standin"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the hosted backend"));
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("libpq connection string"),
                                      QStringLiteral("conninfo"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("data folder"),
                                  QStringLiteral("dir"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("port to listen on"),
                                  QStringLiteral("port"), QStringLiteral("54321"));
    parser.addOptions({database, data, port});
    // process() ends the program by itself for --help or an unknown option, so nothing below runs
    // then.
    parser.process(app);
    if (!parser.isSet(database) || !parser.isSet(data)) {
        std::fprintf(stderr, "usage: standin --database CONNINFO --data DIR [--port N]\n");
        return 2;
    }
    StandIn::Gateway gateway({parser.value(database), parser.value(data)});
    const quint16 p = gateway.listen(QHostAddress::LocalHost, quint16(parser.value(port).toUInt()));
    if (!p) {
        std::fprintf(stderr, "standin: cannot listen on port %s\n", qPrintable(parser.value(port)));
        return 1;
    }
    std::printf("standin listening at %s\n", qPrintable(gateway.baseUrl()));
    // stdout is block-buffered when it goes to a pipe, so without the flush a parent process
    // waiting for this line would not see it.
    std::fflush(stdout);
    return app.exec();
}
