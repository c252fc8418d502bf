#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "customers/customers/latestanswer.h"

#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace Backend {
class BackendClient;
}

namespace Customers::Ui {

// "Agregar del catálogo": searches the business's active products and services by name while the
// user types; closes with the chosen row (with its `tipo`), or with a free concept named after the
// typed text ("No está en el catálogo").
class CatalogLinePickerDialog final : public QWidget
{
    Q_OBJECT
public:
    CatalogLinePickerDialog(Backend::BackendClient &backend, Core::SharedBusinessSession session,
                            std::shared_ptr<std::optional<Core::Json>> chosen,
                            QWidget *parent = nullptr);

    const Core::Json &results() const { return m_results; }
    int finishedSearches() const { return m_finishedSearches; }

    QCoro::Task<> searchCatalogItems(QString text);
    void choose(const Core::Json &row);

private:
    void redraw();

    Backend::BackendClient &m_backend;
    Core::SharedBusinessSession m_session;
    std::shared_ptr<std::optional<Core::Json>> m_chosen;
    LatestAnswer m_latestSearch;
    int m_finishedSearches = 0;
    Core::Json m_results = Core::Json::array();
    QString m_searchText;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_body = nullptr;
    QListWidget *m_list = nullptr;
};

QCoro::Task<std::optional<Core::Json>> pickCatalogLine(QWidget *context,
                                                       Backend::BackendClient &backend,
                                                       Core::SharedBusinessSession session);

} // namespace Customers::Ui
