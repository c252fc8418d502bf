/*
 * Exercises the path of a photo from picked bytes to a file in the picture folder, and the
 * references by which it is later found or deleted. Pictures are made in memory, encoded in a
 * chosen format, given to the code under test and decoded again to check size and format. The
 * fixture clears the two shared picture folders before each test, so file counts and existence
 * checks start from nothing. References come as plain paths, `web:` keys in the local store and
 * `nube:` paths under the catalog folder.
 */
#include "core/errors/failures.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"
#include "support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

// Encodes in memory, so the format is set by name and not by a file extension.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage decoded(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The format has to be asked for before read(), because the reader reports an empty one once
    // the image has been consumed.
    if (format)
        *format = reader.format();
    return reader.read();
}

// The picture folders start empty; `outside` is a folder of the test that the program does not own.
class PhotoStore : public ::testing::Test
{
protected:
    // The folders are removed and not created again; writeFile makes the parents it needs, and the
    // code under test must cope with a missing folder.
    void SetUp() override
    {
        QDir(Core::pictureFolder()).removeRecursively();
        QDir(Core::catalogPhotoFolder()).removeRecursively();
        ASSERT_TRUE(outside.isValid());
    }
    // Returns the path so that it can serve directly as a photo reference. The file is closed on
    // return, which puts the bytes on disk before anyone reads them.
    QString writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir outside;
};

TEST_F(PhotoStore, DownscalesToTheLongestSideAndNeverEnlarges)
{
    struct Case
    {
        QSize in, out;
    };
    // The longest side becomes 1280 and the other follows: 2000 * 1280 / 3000 = 853.3, giving 853.
    // For 1x5000 the width would come to 0.256, so it has to be held at 1 or the picture would be
    // empty.
    for (const Case &c : {Case{{3000, 2000}, {1280, 853}}, Case{{4000, 3000}, {1280, 960}},
                          Case{{640, 480}, {640, 480}}, Case{{1, 5000}, {1, 1280}}}) {
        SCOPED_TRACE(u"%1x%2"_s.arg(c.in.width()).arg(c.in.height()).toStdString());
        QImage image(c.in, QImage::Format_RGB32);
        image.fill(QColor(20, 120, 200));
        const auto jpeg = runTask(Core::downscalePhoto(encoded(image, "PNG")));
        ASSERT_TRUE(jpeg.has_value());
        QByteArray format;
        EXPECT_EQ(decoded(*jpeg, &format).size(), c.out);
        EXPECT_EQ(format, "jpeg");
    }
}

TEST_F(PhotoStore, TransparentPartsBecomeWhite)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // The transparent pixels have black as their colour, so merely dropping the alpha channel
    // would give a black picture.
    image.fill(Qt::transparent);
    const auto jpeg = runTask(Core::downscalePhoto(encoded(image, "PNG")));
    ASSERT_TRUE(jpeg.has_value());
    const QColor corner = decoded(*jpeg).pixelColor(10, 10);
    // JPEG is lossy, so the test allows a few steps below 255.
    EXPECT_GE(corner.red(), 250);
    EXPECT_GE(corner.green(), 250);
    EXPECT_GE(corner.blue(), 250);
}

TEST_F(PhotoStore, RecognisesPictureSignatures)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool supported;
    };
    // Lengths are given where the bytes contain zeros, as a plain C string would be cut at the
    // first one. The two RIFF rows start with the same eight bytes, so the decision must rest on
    // what follows them.
    const Case cases[] = {
        {"jpeg", QByteArray("\xFF\xD8\xFF\xE0", 4), true},
        {"png", QByteArray("\x89PNG\r\n\x1A\n", 8), true},
        {"gif", "GIF89a", true},
        {"webp", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
        {"riff without webp", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), false},
        {"bmp", "BM\x36\0", true},
        {"text", "hola, esto no es una foto", false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Core::isSupportedImage(c.bytes), c.supported);
    }
}

TEST_F(PhotoStore, KeepsAPickedPictureAsJpegInThePictureFolder)
{
    QImage image(2000, 1000, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString source = writeFile(outside.filePath(u"foto.bmp"_s), encoded(image, "BMP"));
    const QString kept = runTask(Core::storePickedPhoto(source));
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(Core::pictureFolder()).absoluteFilePath());
    EXPECT_TRUE(kept.endsWith(u".jpg"_s));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 2000x1000 is scaled by 0.64. The BMP source also shows that the kept file is encoded anew
    // and not copied.
    EXPECT_EQ(decoded(file.readAll()).size(), QSize(1280, 640));
}

// Refused inputs: a text file named .jpg, and a valid JPEG that is one byte over 30 MiB (padding
// after the picture's end, so only the size can refuse it). Exactly 30 MiB is accepted.
TEST_F(PhotoStore, RefusesWhatIsNoPictureOrTooLarge)
{
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray jpeg = encoded(image, "JPEG");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool kept;
    };
    // Each padded row subtracts the picture's own size, so the whole file, not the padding, has
    // the stated length.
    const Case cases[] = {
        {"text named .jpg", "no soy una foto", false},
        {"31 MiB", jpeg + QByteArray(31 * 1024 * 1024 - jpeg.size(), '\0'), false},
        {"30 MiB + 1", jpeg + QByteArray(Core::maxPhotoInputBytes + 1 - jpeg.size(), '\0'), false},
        {"exactly 30 MiB", jpeg + QByteArray(Core::maxPhotoInputBytes - jpeg.size(), '\0'), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(outside.filePath(u"foto.jpg"_s), c.bytes);
        // A refusal arrives as an exception out of runTask, so reaching the line after it means
        // that the photo was accepted. Both kinds of refusal must carry the same message.
        try {
            runTask(Core::storePickedPhoto(path));
            EXPECT_TRUE(c.kept);
        } catch (const Core::PlainMessage &refused) {
            EXPECT_FALSE(c.kept);
            EXPECT_EQ(refused.text(), u"El archivo no es una foto (JPG, PNG, GIF, WEBP o BMP)."_s);
        }
        // A refused photo must leave no file behind. The folder is removed after each case so that
        // the next count starts at zero.
        EXPECT_EQ(QDir(Core::pictureFolder()).entryList(QDir::Files).size(), c.kept ? 1 : 0);
        QDir(Core::pictureFolder()).removeRecursively();
    }
}

// Whatever a reference names, only files inside the program's picture folders are deleted.
TEST_F(PhotoStore, DeletesOnlyInsideThePictureFolders)
{
    const QString victim = writeFile(outside.filePath(u"importante.txt"_s), "datos del usuario");
    const QString inside = writeFile(Core::pictureFolder() + u"/a.jpg"_s, "x");
    const QString catalog = writeFile(Core::catalogPhotoFolder() + u"/t1/b.jpg"_s, "x");
    const QString link = Core::pictureFolder() + u"/enlace.jpg"_s;
    ASSERT_TRUE(QFile::link(victim, link));
    // Joined to the picture folder, this gives a path that begins with the folder's name and still
    // leads to the victim, so comparing prefixes of the raw text would not be enough.
    const QString relativeToVictim = QDir(Core::pictureFolder()).relativeFilePath(victim);

    struct Case
    {
        const char *name;
        QString reference;
    };
    // The `nube:` row names the same t1/b.jpg that exists in the catalog folder, and that local
    // copy must survive.
    const Case refused[] = {
        {"outside", victim},
        {"dot-dot out of the folder", Core::pictureFolder() + u"/"_s + relativeToVictim},
        {"link inside pointing outside", link},
        {"nube reference", u"nube:t1/b.jpg@1"_s},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        Core::deleteLocalPhoto(c.reference);
        EXPECT_TRUE(QFile::exists(victim));
        EXPECT_TRUE(QFile::exists(catalog));
    }
    Core::deleteLocalPhoto(inside);
    Core::deleteLocalPhoto(catalog);
    Core::deleteLocalPhoto(inside); // already gone: nothing happens
    Core::deleteLocalPhoto(std::nullopt);
    EXPECT_FALSE(QFile::exists(inside));
    EXPECT_FALSE(QFile::exists(catalog));
    EXPECT_TRUE(QFile::exists(victim));
}

TEST_F(PhotoStore, WebReferencesLiveInTheLocalStore)
{
    QTemporaryDir dir;
    Core::LocalStore store(dir.filePath(u"store.json"_s));
    runTask(store.load());
    // A `web:logo` reference is looked up under the key `img:logo`, where the bytes are held as
    // Base64 text.
    runTask(store.setText(u"img:logo"_s, QString::fromLatin1(QByteArray("bytes").toBase64())));
    runTask(store.setText(u"img:otro"_s, u"eA=="_s));
    EXPECT_EQ(Core::loadStoredPhotoBytes(u"web:logo"_s, store), std::optional<QByteArray>("bytes"));
    EXPECT_EQ(Core::loadStoredPhotoBytes(u"web:falta"_s, store), std::nullopt);
    Core::deleteLocalPhoto(u"web:logo"_s, &store);
    EXPECT_FALSE(store.contains(u"img:logo"_s));
    EXPECT_TRUE(store.contains(u"img:otro"_s));
    // The removal above is not waited for, so the store is flushed before the temporary folder
    // goes away.
    runTask(store.flush());
}

TEST_F(PhotoStore, FindsTheSyncedCopyOfACloudPhoto)
{
    const QString synced = writeFile(Core::catalogPhotoFolder() + u"/t1/cafe.jpg"_s, "x");
    // The part between `nube:` and `@` is the path under the catalog folder; the number after `@`
    // does not appear in the file name.
    EXPECT_EQ(Core::syncedCatalogPhotoPath(u"nube:t1/cafe.jpg@17"_s), std::optional(synced));
    // In order: no `@` part, a file that does not exist, a path climbing out of the folder, a
    // climb that ends at the existing file again, and an empty first folder. The fourth would be
    // found if the path were simply resolved, so `..` itself must be refused.
    for (const QString &ref :
         {u"nube:t1/cafe.jpg"_s, u"nube:t1/te.jpg@1"_s, u"nube:../t1/cafe.jpg@1"_s,
          u"nube:t1/../t1/cafe.jpg@1"_s, u"nube:/cafe.jpg@1"_s}) {
        SCOPED_TRACE(ref.toStdString());
        EXPECT_EQ(Core::syncedCatalogPhotoPath(ref), std::nullopt);
    }
}

} // namespace
