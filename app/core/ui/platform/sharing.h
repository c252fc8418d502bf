#pragma once

#include <QString>

#include <QCoroTask>

namespace Core::Ui {

// General sharing of a text or an address with another application. The program hands its PDF
// documents on through printing, not here.
class Sharing
{
public:
    virtual ~Sharing() = default;
    // Yields whether it was shared.
    virtual QCoro::Task<bool> share(QString text, QString subject) = 0;
};

} // namespace Core::Ui
