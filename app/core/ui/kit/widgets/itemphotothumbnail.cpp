/*
 * Shows a picture reference as a square thumbnail, decoding on a pool thread and painting a
 * placeholder meanwhile. setReference() clears the old picture and calls load(), which resolves
 * the reference to a file path or to bytes, builds a cache key and looks in the shared cache. On a
 * miss a worker decodes the picture and queues the result back to the application's thread, where
 * it is cached and passed to imageArrived(). A generation counter, raised on each new reference,
 * lets late results for an earlier one be dropped.
 */
#include "core/ui/kit/widgets/itemphotothumbnail.h"

#include "core/store/photostore.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"

#include <QBuffer>
#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// Decoded pictures by source, size and fit; a changed file has another key (its modification time).
QCache<QString, QImage> &imageCache()
{
    static QCache<QString, QImage> cache(24 * 1024 * 1024); // cost: bytes
    return cache;
}

// Decodes straight at the size the square needs (cover fills it, contain fits inside it).
QImage decodeFor(QImageReader &reader, int pixels, PhotoFit fit)
{
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    if (source.isValid() && !source.isEmpty()) {
        const QSize box(pixels, pixels);
        // For a 4000 x 3000 source and a 96-pixel box, cover decodes at 128 x 96 and contain at 96
        // x 72. The box is square, so a quarter turn applied by the auto-transform does not upset
        // the fit.
        const QSize scaled = source.scaled(
            box, fit == PhotoFit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        // Only shrinks: a smaller source is decoded at its own size and enlarged when painted.
        if (scaled.width() < source.width())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

} // namespace

ItemPhotoThumbnail::ItemPhotoThumbnail(std::optional<QString> reference, int size, PhotoFit fit,
                                       const Core::LocalStore *store, QWidget *parent)
    : QWidget(parent), m_size(size), m_fit(fit), m_store(store)
{
    setObjectName(u"itemPhotoThumbnail"_s);
    setFixedSize(size, size);
    setReference(std::move(reference));
}

QSize ItemPhotoThumbnail::sizeHint() const
{
    return QSize(m_size, m_size);
}

void ItemPhotoThumbnail::setReference(std::optional<QString> reference)
{
    if (reference && reference->isEmpty())
        reference.reset();
    m_reference = std::move(reference);
    m_image = QImage();
    // Must change before load(), which captures it for the worker; decodes still running then
    // carry an outdated number.
    ++m_generation;
    load();
    update();
}

void ItemPhotoThumbnail::load()
{
    m_loading = false;
    if (!m_reference) {
        // During construction this fires before a caller can connect, as do the other early exits
        // below, so isSettled() has to be checked as well.
        emit settled();
        return;
    }
    const QString &ref = *m_reference;
    // Rounds up so the decode is not short of pixels: 45 logical pixels at ratio 1.25 need 56.25,
    // hence 57.
    const int pixels = int(std::ceil(m_size * std::max(1.0, devicePixelRatioF())));
    const PhotoFit fit = m_fit;

    QString path;
    QByteArray bytes;
    QString key;
    if (ref.startsWith(u"web:"_s)) {
        const std::optional<QByteArray> stored =
            m_store ? loadStoredPhotoBytes(ref, *m_store) : std::nullopt;
        if (!stored) {
            emit settled();
            return;
        }
        bytes = *stored;
        // Hashing the content gives replaced bytes under the same reference a new key, as the
        // modification time does for files.
        key = ref + u'|' + QString::number(qHash(bytes));
    } else {
        if (ref.startsWith(u"nube:"_s)) {
            const std::optional<QString> synced = syncedCatalogPhotoPath(ref);
            if (!synced) {
                emit settled();
                return;
            }
            path = *synced;
        } else {
            path = ref;
        }
        const QFileInfo info(path);
        if (!info.isFile()) {
            emit settled();
            return;
        }
        key = info.absoluteFilePath() + u'|' +
              QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    key += u'|' + QString::number(pixels) + u'|' + QString::number(int(fit));
    // The cache owns this object and may evict it at a later insert, so the image is copied at
    // once; the copy shares its pixel data.
    if (const QImage *cached = imageCache().object(key)) {
        m_image = *cached;
        emit settled();
        return;
    }

    m_loading = true;
    const quint64 generation = m_generation;
    // The worker only carries this pointer along. It is tested and used in the queued call, on the
    // thread where widgets live and die.
    QPointer<ItemPhotoThumbnail> self(this);
    QThreadPool::globalInstance()->start([self, generation, path, bytes, key, pixels, fit] {
        QImage image;
        if (!path.isEmpty()) {
            QImageReader reader(path);
            image = decodeFor(reader, pixels, fit);
        } else {
            QBuffer buffer;
            buffer.setData(bytes);
            QImageReader reader(&buffer);
            image = decodeFor(reader, pixels, fit);
        }
        // Queuing to the application object keeps every cache access on its thread, so the cache
        // needs no lock.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, image, key] {
                // A good picture is cached even if the widget is gone or shows something else by
                // now. A failed decode is not, so the next load tries again.
                if (!image.isNull())
                    imageCache().insert(key, new QImage(image),
                                        int(std::min<qsizetype>(image.sizeInBytes(), INT_MAX)));
                if (self)
                    self->imageArrived(generation, image);
            },
            Qt::QueuedConnection);
    });
}

void ItemPhotoThumbnail::imageArrived(quint64 generation, const QImage &image)
{
    if (generation != m_generation)
        return;
    m_loading = false;
    // A failed decode arrives as a null image: the placeholder stays, and settled() is still
    // emitted.
    m_image = image;
    update();
    emit settled();
}

void ItemPhotoThumbnail::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = currentScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_size, m_size);
    if (m_reference) {
        QPainterPath rounded;
        rounded.addRoundedRect(box, 6, 6);
        p.setClipPath(rounded);
    }
    if (m_image.isNull()) {
        p.fillRect(box, c.surfaceContainerHighest);
        QColor muted = c.onSurfaceVariant;
        muted.setAlphaF(0.7f);
        // 45 % of the side, kept between 12 and 48: a square of 48 gets 21, one of 20 gets 12.
        const int iconSize = std::max(12, std::min(48, int(m_size * 0.45)));
        const QPixmap glyph = iconPixmap(Icon::Photo, iconSize, muted, devicePixelRatioF());
        p.drawPixmap(QPointF((m_size - iconSize) / 2.0, (m_size - iconSize) / 2.0), glyph);
        return;
    }
    const QSizeF source = m_image.size();
    if (m_fit == PhotoFit::Cover) {
        // A 200 x 100 picture in a square of 50 scales to 100 x 50 and starts at x = -25, so the
        // clip trims both sides equally.
        const QSizeF scaled = source.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target((m_size - scaled.width()) / 2, (m_size - scaled.height()) / 2,
                            scaled.width(), scaled.height());
        p.drawImage(target, m_image);
    } else {
        const QSizeF scaled = source.scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target((m_size - scaled.width()) / 2, (m_size - scaled.height()) / 2,
                            scaled.width(), scaled.height());
        QPainterPath rounded;
        rounded.addRoundedRect(target, 6, 6);
        // Replaces the square's clip, so the rounding follows the picture's own edges rather than
        // the empty bands beside it.
        p.setClipPath(rounded);
        p.drawImage(target, m_image);
    }
}

} // namespace Core::Ui
