#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/ui/pickers/searchpicker.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class QListWidget;
class QStackedWidget;

namespace Customers::Ui {

// "Agregar del catálogo": searches the business's active products and services by name while the
// user types; closes with the chosen row (with its `tipo`), or with a free concept named after the
// typed text ("No está en el catálogo").
class CatalogLinePickerDialog final : public SearchPicker
{
    Q_OBJECT
public:
    CatalogLinePickerDialog(QuotationBackend quotations, Core::SharedBusinessSession session,
                            std::shared_ptr<std::optional<Core::Json>> chosen,
                            QWidget *parent = nullptr);

    const Core::Json &results() const { return m_results; }

    QCoro::Task<> searchCatalogItems(QString text);

private:
    void showFound(Core::Json rows) override;
    void redraw();

    QuotationBackend m_quotations;
    Core::SharedBusinessSession m_session;
    Core::Json m_results = Core::Json::array();
    QString m_searchText;
    QStackedWidget *m_body = nullptr;
    QListWidget *m_list = nullptr;
};

QCoro::Task<std::optional<Core::Json>>
pickCatalogLine(QWidget *context, QuotationBackend quotations, Core::SharedBusinessSession session);

} // namespace Customers::Ui
