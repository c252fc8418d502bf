#pragma once

#include "catalog/equipment/equipmentinventory.h"

#include <QPushButton>

class QHBoxLayout;

namespace Core {
class LocalStore;
}

namespace Catalog::Ui {

// One article in a list: picture, name, a subtitle and the cost on the right; the whole row is a
// button. Trailing controls (the delete button of the inventory) are added with addTrailing().
class ArticleRow final : public QPushButton
{
    Q_OBJECT
public:
    ArticleRow(const EquipmentArticle &article, int pictureSize, const QString &subtitle,
               const Core::LocalStore *store, QWidget *parent = nullptr);
    void addTrailing(QWidget *widget);
    // The picture, or nothing when the article has none.
    QWidget *picture() const { return m_picture; }
    QSize sizeHint() const override;

private:
    QHBoxLayout *m_row = nullptr;
    QWidget *m_picture = nullptr;
};

// The inventory's subtitle: brand (when given), "Cantidad " + quantity and notes (when given),
// joined by " · ".
QString inventorySubtitle(const EquipmentArticle &article);

} // namespace Catalog::Ui
