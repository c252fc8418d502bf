#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace TestSupport {

// The device runs in `zone` (an IANA name) while this lives; the machine's zone comes back after.
class DeviceZone
{
public:
    explicit DeviceZone(const char *zone) : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~DeviceZone()
    {
        if (m_previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previous);
        tzset();
    }
    DeviceZone(const DeviceZone &) = delete;
    DeviceZone &operator=(const DeviceZone &) = delete;

private:
    QByteArray m_previous;
};

} // namespace TestSupport
