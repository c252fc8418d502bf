#pragma once

#include "core/ui/kit/frame/screenflow.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Core {
class LocalStore;
}
namespace Core::Ui {
class ItemPhotoThumbnail;
}

namespace Business::Ui {

// What a supply purchase dialog was given: its texts, pictures and switch. They outlive the
// dialog: the caller reads them after it closed and decides what becomes of the pictures.
struct SupplyPurchaseValues
{
    QString what, amount, comment, brand, pieces = QStringLiteral("1"), notes;
    std::optional<QString> ticketPhoto;
    bool addToArticles = false;
    std::optional<QString> articlePhoto;
};

// The content of "Compra de insumos": what was bought, the amount paid, a comment, the ticket's
// picture and, with "Agregar a inventario" on, the article's brand, pieces, notes and picture.
// "Guardar" closes it with true only when the name is given, the amount is above zero and, with
// the switch on, the pieces are a whole number of at least 1; otherwise nothing happens.
class SupplyPurchaseDialog final : public QWidget
{
    Q_OBJECT
public:
    SupplyPurchaseDialog(std::shared_ptr<SupplyPurchaseValues> values, Core::LocalStore *store,
                         QWidget *parent = nullptr);

    // Opens the dialog; true for "Guardar", false for "Cancelar", nothing when dismissed.
    static QCoro::Task<std::optional<bool>>
    open(QWidget *context, std::shared_ptr<SupplyPurchaseValues> values, Core::LocalStore *store);

    void save();

private:
    void redraw();
    // Picks a picture for the ticket or the article; the one it replaces is deleted.
    QCoro::Task<> pickInto(std::optional<QString> SupplyPurchaseValues::*slot);

    std::shared_ptr<SupplyPurchaseValues> m_values;
    Core::LocalStore *m_store;
    QLineEdit *m_what = nullptr;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    Core::Ui::ItemPhotoThumbnail *m_ticket = nullptr;
    QPushButton *m_ticketButton = nullptr;
    QCheckBox *m_switch = nullptr;
    QWidget *m_articlePart = nullptr;
    QLineEdit *m_brand = nullptr;
    QLineEdit *m_pieces = nullptr;
    QLabel *m_unitCost = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    Core::Ui::ItemPhotoThumbnail *m_article = nullptr;
    QPushButton *m_articleButton = nullptr;
    Core::Ui::ScreenFlow m_picking{this};
};

// The pieces typed, read as a whole number; 0 when they are none.
int piecesOf(const QString &typed);

} // namespace Business::Ui
