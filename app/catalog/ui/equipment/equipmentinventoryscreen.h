#pragma once

#include "catalog/equipment/equipmentbook.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/page/listscreen.h"

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Catalog::Ui {

class EquipmentListModel;

// The "Inventario" tab: the business's own articles on this device, with their count and value, a
// search over name and brand, and adding, editing and removing articles. Loaded once when it opens;
// every change is made to the stored list, then shown.
class EquipmentInventoryScreen final : public Core::Ui::ListScreen
{
    Q_OBJECT
public:
    EquipmentInventoryScreen(EquipmentBook book, Core::SharedBusinessSession session,
                             QWidget *parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> editEquipmentArticle(std::optional<EquipmentArticle> article);
    QCoro::Task<> removeEquipmentArticle(EquipmentArticle article);

    const EquipmentList &articles() const { return m_articles; }

private:
    void redraw();

    EquipmentBook m_book;
    Core::SharedBusinessSession m_session;
    EquipmentList m_articles;
    QString m_search;
    QLineEdit *m_searchField = nullptr;
    QLabel *m_summary = nullptr;
    EquipmentListModel *m_model = nullptr;
    QPushButton *m_add = nullptr;
    Core::Ui::ScreenFlow m_flows{this};
};

} // namespace Catalog::Ui
