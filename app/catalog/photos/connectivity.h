#pragma once

#include <QString>

#include <QCoroTask>

#include <chrono>

namespace Catalog {

// The host name whose look-up tells whether the device reaches the Internet.
inline QString connectivityProbeHost()
{
    return QStringLiteral("www.google.com");
}

// True when the look-up of `host` gives at least one address within `limit`; false on any failure
// or time-out.
QCoro::Task<bool> hasInternet(QString host = connectivityProbeHost(),
                              std::chrono::milliseconds limit = std::chrono::seconds(4));

} // namespace Catalog
