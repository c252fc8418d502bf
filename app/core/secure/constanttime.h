#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace Core {

// Compares two byte strings in a time that depends only on their lengths, so a secret (a PIN hash,
// a token's signature) cannot be found byte by byte from how long a wrong guess takes to refuse.
inline bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace Core
