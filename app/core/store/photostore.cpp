/*
 * Shrinks pictures to JPEG, keeps them in the application's data folder, and finds or deletes them
 * again by reference. A reference beginning with "web:" names Base64 text in the LocalStore, one
 * beginning with "nube:" names a file in the catalogue folder, and deletion treats any other as a
 * file path. The coroutines hand decoding to runOffUiThread and turn its result into a return
 * value or an exception. Deleting a file and resolving a "nube:" reference both depend on
 * isInsidePictureFolders.
 */
#include "core/store/photostore.h"

#include "core/async/offuithread.h"
#include "core/errors/failures.h"
#include "core/format/uuid.h"
#include "core/store/localstore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace Core {

namespace {

// Both photo folders are built from this path. If it changes, files kept under the old one no
// longer count as inside and deleteLocalPhoto leaves them alone.
QString supportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The canonical form of a folder, or nothing when it does not exist (then nothing is inside it).
std::optional<QString> canonicalFolder(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return canonical;
}

// Accepts a name only if it is a single path component, so joining it to a folder cannot climb out
// with ".." or add a level with a separator.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"."_s &&
           name != u".."_s && !name.contains(QChar(0));
}

// The key is taken by value because the coroutine can outlive the caller's string. The store is
// only pointed to and must live until the removal ends. Errors are logged here since
// deleteLocalPhoto does not await the task.
QCoro::Task<> removeQuietly(LocalStore *store, QString key)
{
    try {
        co_await store->remove(key);
    } catch (const std::exception &error) {
        qWarning("No se pudo borrar una foto guardada: %s", error.what());
    }
}

} // namespace

QString notAPhotoMessage()
{
    return u"El archivo no es una foto (JPG, PNG, GIF, WEBP o BMP)."_s;
}

// Looks only at the leading bytes, never at a file name. It is a first filter: a file that merely
// begins with "BM" passes here and must still decode later.
bool isSupportedImage(const QByteArray &bytes)
{
    const QByteArrayView b(bytes);
    if (b.startsWith("\xFF\xD8\xFF"))
        return true;
    if (b.startsWith("\x89PNG\r\n\x1A\n"))
        return true;
    if (b.startsWith("GIF8"))
        return true;
    // Bytes 4 to 7 hold the RIFF length and are skipped. The size test has to come before sliced,
    // which requires the range to exist.
    if (b.startsWith("RIFF") && b.size() >= 12 && b.sliced(8, 4) == "WEBP")
        return true;
    return b.startsWith("BM");
}

// Does all the work on the calling thread. Input that is too large, of another format or
// undecodable gives nothing, as does a longestSide below 1.
std::optional<QByteArray> downscalePhotoNow(const QByteArray &bytes, int longestSide, int quality)
{
    if (bytes.size() > maxPhotoInputBytes || !isSupportedImage(bytes) || longestSide < 1)
        return std::nullopt;

    QBuffer sizeBuffer;
    sizeBuffer.setData(bytes);
    QImageReader probe(&sizeBuffer);
    QSize size = probe.size();
    // Some formats do not report a size up front; the picture is then decoded once just to measure
    // it. Probing uses its own buffer, so the real read starts at the first byte.
    if (!size.isValid()) {
        const QImage first = probe.read();
        if (first.isNull())
            return std::nullopt;
        size = first.size();
    }
    if (size.isEmpty())
        return std::nullopt;

    // The cap at 1.0 means small pictures are never enlarged. With longestSide 1000, 4000x3000
    // gives 0.25 and a target of 1000x750.
    const double scale =
        std::min(1.0, double(longestSide) / double(std::max(size.width(), size.height())));
    // A very thin picture could round to zero: 5000x2 at scale 0.2 gives a height of 0.4, which is
    // raised to 1.
    const QSize target(std::max(1, qRound(size.width() * scale)),
                       std::max(1, qRound(size.height() * scale)));

    // Decoded again straight at the target size, so only small pixels are handled below.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setScaledSize(target);
    reader.setAutoTransform(true); // phone photos stand the right way up
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // This format fixes the byte order as R, G, B, A on every platform, which the indexes below
    // rely on. The size is taken from the image, not from target, because the orientation step may
    // have swapped width and height.
    image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);

    // Premultiplied colour over white: c + (255 - a) for each channel; alpha is dropped.
    QImage flat(image.size(), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        // Rows are fetched one by one because QImage pads them to four bytes: 750 RGB pixels use
        // 2250 bytes but occupy 2252.
        const uchar *in = image.constScanLine(y);
        uchar *out = flat.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // A fully transparent pixel becomes 0 + 255 = white, black with alpha 128 becomes 127,
            // and an opaque pixel keeps its colour.
            const int inverseAlpha = 255 - in[4 * x + 3];
            for (int channel = 0; channel < 3; ++channel)
                out[3 * x + channel] = uchar(std::min(255, in[4 * x + channel] + inverseAlpha));
        }
    }

    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(flat))
        return std::nullopt;
    return jpeg;
}

QCoro::Task<std::optional<QByteArray>> downscalePhoto(QByteArray bytes, int longestSide,
                                                      int quality)
{
    // Unsuitable input is turned away before a job is created; downscalePhotoNow repeats the test
    // for its direct callers.
    if (bytes.size() > maxPhotoInputBytes || !isSupportedImage(bytes))
        co_return std::nullopt;
    std::function<std::optional<QByteArray>()> work = [bytes = std::move(bytes), longestSide,
                                                       quality] {
        return downscalePhotoNow(bytes, longestSide, quality);
    };
    auto scaling = runOffUiThread(std::move(work));
    co_return co_await scaling;
}

QString pictureFolder()
{
    return supportFolder() + u"/imagenes"_s;
}

QString catalogPhotoFolder()
{
    return supportFolder() + u"/fotos_catalogo"_s;
}

// Returns the path of the new JPEG; the picked file is only read. A file that is not an acceptable
// photo throws PlainMessage, while a missing file or a failed read or write throws LocalError.
QCoro::Task<QString> storePickedPhoto(QString filePath)
{
    const QFileInfo info(filePath);
    if (!info.isFile())
        throw LocalError(u"leer la foto"_s, filePath, u"el archivo no existe"_s);
    // The size is checked before a single byte is read: a huge file never reaches memory.
    if (info.size() > maxPhotoInputBytes)
        throw PlainMessage(notAPhotoMessage());

    // Carries the job's result back so that the exceptions are thrown after the await. The job
    // fills it by position, so the order of the fields matters.
    struct Outcome
    {
        QString path;
        QString error; // a LocalError's reason; empty when fine or not a photo
        bool notPhoto = false;
    };
    const QString folder = pictureFolder();
    std::function<Outcome()> work = [filePath, folder]() -> Outcome {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return {{}, file.errorString()};
        // The file may have changed since the first check, so its size is tested again once it is
        // open.
        if (file.size() > maxPhotoInputBytes)
            return {{}, {}, true};
        // Asking for one byte more than the limit bounds the read and still reveals a file that
        // grew past it.
        const QByteArray bytes = file.read(maxPhotoInputBytes + 1);
        if (bytes.size() > maxPhotoInputBytes)
            return {{}, {}, true};
        const std::optional<QByteArray> jpeg = downscalePhotoNow(bytes);
        if (!jpeg)
            return {{}, {}, true};
        if (!QDir().mkpath(folder))
            return {{}, u"no se pudo crear la carpeta de imágenes"_s};
        // A fresh name for each pick, so choosing the same file twice gives two independent
        // copies.
        const QString target = folder + u'/' + Core::newUuid() + u".jpg"_s;
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or
        // short write leaves no partial picture under the target name.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(*jpeg) != jpeg->size() || !out.commit())
            return {{}, out.errorString()};
        return {QDir::toNativeSeparators(target), {}};
    };
    auto keeping = runOffUiThread(std::move(work));
    const Outcome outcome = co_await keeping;
    if (outcome.notPhoto)
        throw PlainMessage(notAPhotoMessage());
    if (!outcome.error.isEmpty())
        throw LocalError(u"guardar la foto"_s, filePath, outcome.error);
    co_return outcome.path;
}

// Links and ".." are resolved on both sides before comparing. The added '/' keeps a sibling such
// as "imagenes2" from matching "imagenes". A missing path or a folder gives false.
bool isInsidePictureFolders(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return false;
    for (const QString &folder : {pictureFolder(), catalogPhotoFolder()}) {
        const std::optional<QString> root = canonicalFolder(folder);
        if (root && canonical.startsWith(*root + u'/'))
            return true;
    }
    return false;
}

void deleteLocalPhoto(const std::optional<QString> &reference, LocalStore *store)
{
    if (!reference || reference->isEmpty())
        return;
    const QString &ref = *reference;
    // "web:abc" maps to the key "img:abc". Without a store nothing is removed. The removal is not
    // awaited, so it may finish after this function returns.
    if (ref.startsWith(u"web:"_s)) {
        if (store)
            removeQuietly(store, u"img:"_s + ref.mid(4));
        return;
    }
    // A synced catalogue photo is left in place.
    if (ref.startsWith(u"nube:"_s))
        return;
    if (!isInsidePictureFolders(ref)) {
        // A file that is already gone also fails the inside check; only one that exists elsewhere
        // deserves the warning, which leaves out the path.
        if (QFileInfo::exists(ref))
            qWarning("No se borra una foto fuera de las carpetas del programa");
        return;
    }
    // The resolved path: a link inside the folder never takes a file elsewhere with it.
    QFile::remove(QFileInfo(ref).canonicalFilePath());
}

// Gives nothing for other kinds of reference or when the store has no text under the key.
std::optional<QByteArray> loadStoredPhotoBytes(const QString &reference, const LocalStore &store)
{
    if (!reference.startsWith(u"web:"_s))
        return std::nullopt;
    const std::optional<QString> text = store.getText(u"img:"_s + reference.mid(4));
    if (!text)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text->toLatin1());
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// "nube:t1/foto.jpg@7" gives t1/foto.jpg inside the catalogue folder; the part after '@' is not
// used. The result is a path only if that file exists now.
std::optional<QString> syncedCatalogPhotoPath(const QString &reference)
{
    if (!reference.startsWith(u"nube:"_s))
        return std::nullopt;
    const QString rest = reference.mid(5);
    // The last '@' is the separator, so the name itself may contain one. Both a missing '@' (-1)
    // and nothing before it (0) are refused.
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at <= 0)
        return std::nullopt;
    const QString object = rest.left(at);
    const qsizetype slash = object.indexOf(u'/');
    if (slash <= 0)
        return std::nullopt;
    const QString tenant = object.left(slash);
    const QString name = object.mid(slash + 1);
    // Only the first slash splits, so "a/b/c.jpg" leaves "b/c.jpg" as the name, which is refused
    // here.
    if (!isPlainName(tenant) || !isPlainName(name))
        return std::nullopt;
    const QString path = catalogPhotoFolder() + u'/' + tenant + u'/' + name;
    // Plain names can still lead through a link to another place, so the finished path is checked
    // as well.
    if (!isInsidePictureFolders(path))
        return std::nullopt;
    return path;
}

} // namespace Core
