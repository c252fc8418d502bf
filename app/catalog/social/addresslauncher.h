#pragma once

#include <QUrl>

#include <QCoroTask>

namespace Catalog {

// Opens addresses in another application, and tells beforehand whether one can be opened. Screens
// take it by reference, so tests hand them a fake.
class AddressLauncher
{
public:
    virtual ~AddressLauncher() = default;
    virtual QCoro::Task<bool> canOpen(QUrl address) = 0;
    // False when the desktop reports that it could not open the address.
    virtual bool open(const QUrl &address) = 0;
};

// The desktop's: web addresses always open (in the browser); for any other scheme the desktop's
// scheme-handler registry is asked, through a program run with an argument list.
class DesktopLauncher final : public AddressLauncher
{
public:
    QCoro::Task<bool> canOpen(QUrl address) override;
    bool open(const QUrl &address) override;
};

} // namespace Catalog
