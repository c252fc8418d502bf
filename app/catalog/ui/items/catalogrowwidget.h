#pragma once

#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QSpacerItem;
class QToolButton;

namespace Core {
class LocalStore;
}

namespace Core::Ui {
class IconView;
class ItemPhotoThumbnail;
} // namespace Core::Ui

namespace Catalog::Ui {

// One row of a catalog section's list: a warning mark or the item's photo, the name and its second
// line, the price and the menu button. The list keeps a few of them for the rows in view and fills
// them again as it scrolls or the search changes.
class CatalogRowWidget final : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString title;
        QString subtitle;
        std::optional<QString> price;
        std::optional<QString> photo;
        bool lowStock = false;
        // Rows of a section that can show a photo or a low-stock mark keep that room in every
        // row, so that the texts of all rows stay in line.
        bool leadingRoom = false;
        bool active = true;
        bool hasMenu = false;
    };
    explicit CatalogRowWidget(const Core::LocalStore *store, QWidget *parent = nullptr);

    void setContent(const Content &content);

    QToolButton *menuButton() const { return m_menuButton; }

signals:
    void photoTapped();
    void menuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Core::Ui::IconView *m_mark = nullptr;
    Core::Ui::ItemPhotoThumbnail *m_thumbnail = nullptr;
    QSpacerItem *m_room = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_price = nullptr;
    QToolButton *m_menuButton = nullptr;
    QList<QGraphicsOpacityEffect *> m_fades;
};

} // namespace Catalog::Ui
