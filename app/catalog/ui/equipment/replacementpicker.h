#pragma once

#include "catalog/equipment/equipmentinventory.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace Core {
class LocalStore;
}

namespace Catalog::Ui {

// "Reposición de inventario": the device's articles to pick the broken one from, with a search, and
// "No estaba en inventario" to add the article first. Closes with the chosen article or nothing.
class ReplacementPicker final : public QWidget
{
    Q_OBJECT
public:
    ReplacementPicker(Core::LocalStore &store, Core::SharedBusinessSession session,
                      EquipmentList articles, QWidget *parent = nullptr);

    // The articles shown for the current search.
    EquipmentList shownArticles() const { return filterEquipment(m_articles, m_search); }
    void choose(const EquipmentArticle &article);
    QCoro::Task<> addMissingArticle();

private:
    void redraw();

    Core::LocalStore &m_store;
    Core::SharedBusinessSession m_session;
    EquipmentList m_articles;
    QString m_search;
    QLineEdit *m_searchField = nullptr;
    QWidget *m_listHost = nullptr;
    QVBoxLayout *m_list = nullptr;
    bool m_closing = false;
    Core::Ui::ScreenFlow m_adding{this};
};

// The sale screen's "Reposición de inventario": loads the list (seeding it on the first read) and
// lets the cashier choose the article to charge. Nothing when cancelled or when `context` closed
// meanwhile; fails when the stored list cannot be read.
QCoro::Task<std::optional<EquipmentArticle>>
openReplacementPicker(QWidget *context, Core::LocalStore &store,
                      Core::SharedBusinessSession session);

} // namespace Catalog::Ui
