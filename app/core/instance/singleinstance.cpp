/*
 * Passes launch arguments from a later start to the running program over a local socket. Both
 * sides derive the same socket name from the user and the store path. forward() connects, sends
 * one line of JSON and waits for one line in answer; serve() reads that line, answers and then
 * emits the arguments. A connection that sends something unusable is dropped without an answer,
 * which forward() reports as false.
 */
#include "core/instance/singleinstance.h"

#include <QCoroLocalSocket>
#include <QCoroTimer>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcInstance, "vendalia.instance")

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Core {

namespace {

// A message is one line: the arguments as a JSON array of texts. The answer is "ok".
constexpr qint64 kLongestMessage = 64 * 1024;
constexpr auto kServeLimit = 5s; // a start that connects and says nothing is let go
constexpr auto kRetryPause = 100ms;
const QByteArray kTaken = QByteArrayLiteral("ok\n");

QString userOfThisProgram()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// All or nothing: ["a",5] is refused as a whole because of the number. An empty array is valid and
// yields an empty list, which is not the same as no value.
std::optional<QStringList> argumentsIn(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : doc.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments << value.toString();
    }
    return arguments;
}

// At least 1 ms, so a deadline that has just passed still gives the waits a positive timeout.
std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1));
}

} // namespace

SingleInstance::SingleInstance(const QString &storePath, QObject *parent)
    : QObject(parent), m_name(channelName(storePath))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

SingleInstance::~SingleInstance() = default;

// The path is made absolute, so a relative and an absolute spelling of one store meet on the same
// name. Half of the hash, 32 hex digits, keeps the name short. Changing any ingredient cuts off
// starts that still use the old name.
QString SingleInstance::channelName(const QString &storePath)
{
    const QString key = userOfThisProgram() + u'\n' + QFileInfo(storePath).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return u"vendalia-"_s + QString::fromLatin1(hash.toHex().left(32));
}

bool SingleInstance::listen()
{
    // Must come first: removeServer() below would otherwise take away the name this program is
    // listening on.
    if (m_server.isListening())
        return true;
    QLocalServer::removeServer(m_name); // left by a program that ended without closing it
    // Has to be set before listen(), which applies it when it creates the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_name)) {
        qCWarning(lcInstance).noquote()
            << "the channel for later starts could not be opened:" << m_server.errorString();
        return false;
    }
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server.isListening();
}

void SingleInstance::serve(QLocalSocket *socket)
{
    socket->setParent(this);
    // Child of the socket, so it goes with it. It runs from the connection on and is not restarted
    // by incoming data.
    auto *limit = new QTimer(socket);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    limit->start(kServeLimit);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // A line may arrive in pieces; each one lands here again until the line break is in. More
        // than 64 KiB without a break ends the connection.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kLongestMessage)
                socket->abort();
            return;
        }
        // A longer line is cut at the limit, loses its closing bracket and is then refused as
        // invalid JSON.
        const std::optional<QStringList> arguments =
            argumentsIn(socket->readLine(kLongestMessage).trimmed());
        if (!arguments) {
            socket->abort();
            return;
        }
        // The answer goes out before the signal, so the other start does not wait for whatever the
        // receivers do with the arguments.
        socket->write(kTaken);
        socket->flush();
        socket->disconnectFromServer();
        emit argumentsReceived(*arguments);
    });
}

// Only a failed connection is tried again. Once connected, the first outcome is final, so the
// arguments are not sent twice.
QCoro::Task<bool> SingleInstance::forward(QString storePath, QStringList arguments,
                                          std::chrono::milliseconds limit)
{
    const QString name = channelName(storePath);
    // Compact JSON escapes line breaks inside texts, so the only raw one is the end mark added
    // here.
    const QByteArray message =
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    const QDeadlineTimer deadline(limit);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.state() == QLocalSocket::ConnectingState) {
            auto connecting = qCoro(socket).waitForConnected(remaining(deadline));
            co_await connecting;
        }
        if (socket.state() == QLocalSocket::ConnectedState) {
            socket.write(message);
            // The loop is needed because a wake-up may bring only part of the answer. It also ends
            // when the other side hangs up or time runs out.
            while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState &&
                   !deadline.hasExpired()) {
                auto reading = qCoro(socket).waitForReadyRead(remaining(deadline));
                co_await reading;
            }
            co_return socket.canReadLine() && socket.readLine() == kTaken;
        }
        if (deadline.hasExpired())
            co_return false;
        // The program holding the store may be starting and not listen yet.
        co_await QCoro::sleepFor(std::min(kRetryPause, remaining(deadline)));
    }
}

} // namespace Core
