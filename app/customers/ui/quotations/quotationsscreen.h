#pragma once

#include "core/clock/clock.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/page/listscreen.h"
#include "core/ui/kit/frame/screenflow.h"
#include "customers/quotations/quotationbackend.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace Backend {
class BackendClient;
}
namespace Sale {
class Cart;
}

namespace Customers::Ui {

class QuotationListModel;

// What the quotations tab takes from elsewhere.
struct QuotationServices
{
    // Shows the quotation editor as a full page for a stored quotation (its id) or a new one (none)
    // and completes once it has been closed, however. Empty: rows cannot be opened and there is no
    // "Nueva cotización".
    std::function<QCoro::Task<>(QWidget *screen, Core::SharedBusinessSession session,
                                std::optional<QString> id, Sale::Cart &cart,
                                Core::Ui::HomeShellActions actions)>
        openEditor;
};

// The "Cotizaciones" tab: every quotation of the business by status, with a search, four orders and
// the sum of what is listed. Reads the list at opening and again after the editor closes.
class QuotationsScreen final : public Core::Ui::ListScreen
{
    Q_OBJECT
public:
    QuotationsScreen(QuotationBackend quotations, Core::Clock &clock,
                     Core::SharedBusinessSession session, Sale::Cart &cart,
                     Core::Ui::HomeShellActions actions, QuotationServices services,
                     QWidget *parent = nullptr);

    // The rows shown, in order.
    const Core::Json &shown() const { return m_shown; }
    int finishedLoads() const { return m_finishedLoads; }

    QCoro::Task<> loadQuotations();
    QCoro::Task<> openQuotationEditor(std::optional<QString> id);
    void setStatusKey(const QString &key);
    void setSortKey(const QString &key);

private:
    void redraw();

    QuotationBackend m_quotations;
    Core::Clock &m_clock;
    Core::SharedBusinessSession m_session;
    Sale::Cart &m_cart;
    Core::Ui::HomeShellActions m_actions;
    QuotationServices m_services;
    QString m_search;
    QString m_statusKey = QStringLiteral("vigente");
    QString m_sortKey = QStringLiteral("recientes");
    std::optional<Core::Json> m_rows;
    std::optional<QString> m_failure;
    Core::Json m_shown = Core::Json::array();
    int m_finishedLoads = 0;

    QToolButton *m_sort = nullptr;
    QList<QPushButton *> m_chips;
    QLabel *m_summary = nullptr;
    QuotationListModel *m_model = nullptr;
    QPushButton *m_emptyNew = nullptr;
    QPushButton *m_bottomNew = nullptr; // hidden while the empty list offers its own
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_editing{this};
};

// The factory of the "Cotizaciones" tab for the home shell; the charged quotations go into the
// register's cart of the opened business (made over `clock` when no tab made it yet).
Core::Ui::TabScreenFactory quotationsTabScreen(Backend::BackendClient &backend, Core::Clock &clock,
                                               QuotationServices services = {});

} // namespace Customers::Ui
