#pragma once

#include <QUrl>

#include <QCoroTask>

namespace Core::Ui {

// Opens addresses in the browser or another application, and tells beforehand whether one can be
// opened. Screens take it by reference, so tests hand them a fake.
class UrlOpening
{
public:
    virtual ~UrlOpening() = default;
    virtual QCoro::Task<bool> canOpen(QUrl address) = 0;
    // False when the desktop reports that it could not open the address.
    virtual bool open(const QUrl &address) = 0;
};

} // namespace Core::Ui
