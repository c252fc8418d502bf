#pragma once

#include "catalog/equipment/equipmentinventory.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace Core {
class LocalStore;
}
namespace Core::Ui {
class ItemPhotoThumbnail;
}

namespace Catalog::Ui {

// The content of "Nuevo artículo" / "Editar artículo": name, brand, cost, quantity, notes under
// "Más" and a picture. A picture picked here and not kept (replaced, removed, or the dialog
// cancelled) is deleted; the article's saved picture is deleted only when a save replaces or
// removes it.
class EquipmentArticleForm final : public QWidget
{
    Q_OBJECT
public:
    EquipmentArticleForm(std::optional<EquipmentArticle> article, QString initialName,
                         Core::LocalStore *store, QWidget *parent = nullptr);
    ~EquipmentArticleForm() override;

    // The article the form describes now, or nothing while the name is empty.
    std::optional<EquipmentArticle> result() const;
    // "Guardar": closes the dialog with the article (nothing happens while the name is empty).
    void save();
    // "Cancelar": drops a picture picked here and closes with nothing.
    void cancel();
    QCoro::Task<> choosePicture();
    void removePicture();

    const std::optional<QString> &currentPicture() const { return m_current; }

private:
    void showPicture();
    void dropUnsavedPicture();

    std::optional<EquipmentArticle> m_article;
    Core::LocalStore *m_store;
    std::optional<QString> m_saved;
    std::optional<QString> m_current;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_brand = nullptr;
    QLineEdit *m_cost = nullptr;
    QLineEdit *m_quantity = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QToolButton *m_more = nullptr;
    Core::Ui::ItemPhotoThumbnail *m_thumbnail = nullptr;
    QPushButton *m_pick = nullptr;
    QPushButton *m_remove = nullptr;
    Core::Ui::ScreenFlow m_picking{this};
};

// Opens the article dialog over `context`: the saved article, or nothing when cancelled.
QCoro::Task<std::optional<EquipmentArticle>>
editArticleInDialog(QWidget *context, std::optional<EquipmentArticle> article, QString initialName,
                    Core::LocalStore *store);

// The stored cost as its plain number text ("28000.0"); empty when there is none.
QString costText(const EquipmentArticle &article);

} // namespace Catalog::Ui
