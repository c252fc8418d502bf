#pragma once

#include <QObject>
#include <QString>

namespace Core::Ui {

// The program's incoming links as a stream: the launch's own link and every link a later start
// hands over arrive here, and the backend client's sign-in link handling listens.
class DeepLinks final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Hands `link` to every listener; an empty link is no link.
    void deliver(const QString &link);

signals:
    void received(const QString &link);
};

} // namespace Core::Ui
