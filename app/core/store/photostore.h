#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace Core {

class LocalStore;

// Pictures the user attaches are kept as small JPEG files in the program's picture folder, named by
// a random UUID; the rest of the program refers to them by a picture reference: a file path, "web:"
// + name (bytes kept in the local store under "img:" + name) or "nube:" + tenant + "/" + file + "@"
// + stamp (a catalog photo of the storage bucket).

// Inputs larger than this are refused before they are read.
inline constexpr qint64 maxPhotoInputBytes = 30LL * 1024 * 1024;
inline constexpr int defaultPhotoLongestSide = 1280;
inline constexpr int defaultPhotoQuality = 80;

// "El archivo no es una foto (JPG, PNG, GIF, WEBP o BMP)."
QString notAPhotoMessage();

// True when the bytes begin with the signature of a JPEG, PNG, GIF, WEBP or BMP picture.
bool isSupportedImage(const QByteArray &bytes);

// The picture as a JPEG whose longest side is at most `longestSide` (never enlarged), transparent
// parts laid over white; nothing when the bytes are too large, not a supported picture or do not
// decode. The work runs on a worker thread.
QCoro::Task<std::optional<QByteArray>> downscalePhoto(QByteArray bytes,
                                                      int longestSide = defaultPhotoLongestSide,
                                                      int quality = defaultPhotoQuality);

// The same work, done on the calling thread.
std::optional<QByteArray> downscalePhotoNow(const QByteArray &bytes,
                                            int longestSide = defaultPhotoLongestSide,
                                            int quality = defaultPhotoQuality);

// The program's picture folders in the application's support folder.
QString pictureFolder();      // "imagenes": pictures picked on this device
QString catalogPhotoFolder(); // "fotos_catalogo": one folder per tenant of synced catalog photos

// Keeps a copy of the picked file in the picture folder and yields its full path. Fails with a
// PlainMessage of notAPhotoMessage() when the file is too large (checked before reading) or not a
// usable picture, or with a LocalError when it cannot be read or written.
QCoro::Task<QString> storePickedPhoto(QString filePath);

// Deletes what `reference` refers to on this device: the "img:" key of a "web:" reference (when a
// store is given), or the file of a path, but only a file inside the program's picture folders
// (resolved with symbolic links and ".." followed, so no reference can reach a file elsewhere). A
// "nube:" reference, nothing or a file that is already gone: nothing happens.
void deleteLocalPhoto(const std::optional<QString> &reference, LocalStore *store = nullptr);

// True when `path` names an existing file inside the picture folders (after resolving links).
bool isInsidePictureFolders(const QString &path);

// The bytes of a "web:" reference kept in the local store, or nothing.
std::optional<QByteArray> loadStoredPhotoBytes(const QString &reference, const LocalStore &store);

// The synced copy of a "nube:" reference in the catalog photo folder, when it is there.
std::optional<QString> syncedCatalogPhotoPath(const QString &reference);

} // namespace Core
