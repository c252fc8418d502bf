#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace Core {
class LocalStore;
}

namespace Catalog::Ui {

// One row of a catalog section's list: a warning mark or the item's photo, the name and its second
// line, the price and the menu button.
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
    CatalogRowWidget(const Content &content, const Core::LocalStore *store,
                     QWidget *parent = nullptr);

    QToolButton *menuButton() const { return m_menuButton; }

signals:
    void photoTapped();
    void menuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_thumbnail = nullptr;
    QToolButton *m_menuButton = nullptr;
};

} // namespace Catalog::Ui
