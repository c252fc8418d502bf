#pragma once

#include <QString>

#include <mutex>

namespace StandIn {

// The stand-in's outbox: every e-mail becomes a file under <data>/mail/<address as hex>/.
// Only the recipient is logged, never the body (it holds codes and links).
class Mailbox
{
public:
    explicit Mailbox(QString folder);
    void send(const QString &to, const QString &subject, const QString &body);
    QString lastBody(const QString &to) const;

private:
    QString folderFor(const QString &to) const;
    QString m_folder;
    mutable std::mutex m_mutex;
    quint64 m_sequence = 0;
};

} // namespace StandIn
