/*
 * Builds a random version 4 UUID in lower-case text from 128 bits of the system's random
 * generator.
 */
#include "core/format/uuid.h"

#include <QRandomGenerator>

#include <array>

namespace Core {

QString newUuid()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->generate(words.begin(), words.end());
    std::array<quint8, 16> bytes;
    // Splits each word into four bytes, lowest first: byte 5 is bits 8 to 15 of words[1].
    for (int i = 0; i < 16; ++i)
        bytes[i] = quint8(words[i / 4] >> (8 * (i % 4)));
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant

    static constexpr char16_t hex[] = u"0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.append(u'-');
        text.append(QChar(hex[bytes[i] >> 4]));
        text.append(QChar(hex[bytes[i] & 0x0F]));
    }
    return text;
}

} // namespace Core
