// Writes the program's Windows icon: the brand mark at 16 to 256 pixels, 32-bit colour, each image
// stored as PNG inside one .ico file (the form Windows reads for every size).
#include "core/ui/kit/widgets/brandlogo.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <cstdio>

namespace {

// Appends the value low byte first on any host, as the .ico format requires: 32 becomes the bytes
// 20 00 in hex.
void putLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// The four-byte form, used for the image sizes and offsets in the icon's directory.
void putLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tillora_icon OUTPUT.ico\n");
        return 2;
    }
    // The directory loop below reads this array again by index, so images must keep the same order
    // and count.
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    QList<QByteArray> images;
    for (const int size : sizes) {
        // The final scaling holds each image to exactly the size its directory entry will state.
        const QImage image = Core::Ui::BrandLogo::render(size, false)
                                 .convertToFormat(QImage::Format_ARGB32)
                                 .scaled(size, size);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        images.append(png);
    }
    QByteArray ico;
    // The six-byte header: a reserved zero, type 1 for an icon, then the number of images.
    putLe16(ico, 0);
    putLe16(ico, 1);
    putLe16(ico, quint16(images.size()));
    // Image data starts after the header and one 16-byte entry per image; with seven sizes the
    // first PNG lies at 6 + 16 * 7 = 118.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        // Width and height have one byte each, so 256 does not fit and the format writes it as 0.
        ico.append(char(size == 256 ? 0 : size));
        ico.append(char(size == 256 ? 0 : size));
        ico.append(char(0));
        ico.append(char(0));
        putLe16(ico, 1);
        putLe16(ico, 32);
        putLe32(ico, quint32(images[i].size()));
        putLe32(ico, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &png : images)
        ico.append(png);
    QFile file(QString::fromLocal8Bit(argv[1]));
    // A short write counts as a failure too, so a truncated icon ends with exit code 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
