#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace Core {
class LocalStore;
}

namespace Core::Ui {

enum class PhotoFit { Cover, Contain };

// The one way the program shows a picture reference: a square of `size` logical pixels with the
// picture (a file path, "web:" bytes of the local store, or the synced copy of a "nube:" catalog
// photo) clipped to rounded corners, or a placeholder while it loads and when it cannot be read.
// Pictures are decoded off the UI thread and kept in a small cache.
class ItemPhotoThumbnail : public QWidget
{
    Q_OBJECT
public:
    ItemPhotoThumbnail(std::optional<QString> reference, int size, PhotoFit fit = PhotoFit::Cover,
                       const Core::LocalStore *store = nullptr, QWidget *parent = nullptr);

    void setReference(std::optional<QString> reference);
    const std::optional<QString> &reference() const { return m_reference; }
    // True once a picture is shown (false for the placeholder).
    bool showsPicture() const { return !m_image.isNull(); }
    // Done loading (a picture or the placeholder for good).
    bool isSettled() const { return !m_loading; }

    QSize sizeHint() const override;

signals:
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();
    void imageArrived(quint64 generation, const QImage &image);

    std::optional<QString> m_reference;
    int m_size;
    PhotoFit m_fit;
    const Core::LocalStore *m_store;
    QImage m_image;
    bool m_loading = false;
    quint64 m_generation = 0;
};

} // namespace Core::Ui
