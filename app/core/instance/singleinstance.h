#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>

class QLocalSocket;

namespace Core {

// One program per store: the channel between starts of the program for one user on one store.
// The program that holds the store listens on it; a later start hands it its launch arguments (a
// link to open) and ends. The channel is the user's own: other users of the computer can neither
// reach it nor take its name.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &storePath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The channel's name for this user and the store at `storePath` (made from both; it shows
    // neither).
    static QString channelName(const QString &storePath);
    const QString &name() const { return m_name; }

    // Starts listening; call it only while holding the store, because a name left by a program
    // that ended is taken over. False when the channel cannot be opened (later starts then only
    // hear that the program is open).
    bool listen();
    bool isListening() const;

    // Hands `arguments` to the program listening for `storePath`; yields whether it took them.
    // The program holding the store may not listen yet, so it tries again until `limit` passes.
    static QCoro::Task<bool> forward(QString storePath, QStringList arguments,
                                     std::chrono::milliseconds limit = std::chrono::seconds(3));

signals:
    // A later start handed over its launch arguments.
    void argumentsReceived(const QStringList &arguments);

private:
    void serve(QLocalSocket *socket);

    QString m_name;
    QLocalServer m_server;
};

} // namespace Core
