#pragma once

#include "core/clock/clock.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/ui/pickers/searchpicker.h"

#include <QDateTime>

#include <QCoroTask>

#include <memory>
#include <optional>

class QListWidget;
class QStackedWidget;

namespace Backend {
class BackendClient;
}

namespace Customers::Ui {

// "Cobrar una cotización": the business's quotations that can still be charged, read once at
// opening and filtered by folio or customer while typing. Closes with the chosen row in `chosen`.
class QuotationChargePicker final : public SearchPicker
{
    Q_OBJECT
public:
    QuotationChargePicker(QuotationBackend quotations, Core::SharedBusinessSession session,
                          QDateTime now, std::shared_ptr<std::optional<Core::Json>> chosen,
                          QWidget *parent = nullptr);

    bool loading() const { return m_loading; }
    // The rows the filter lets through, in the order listed.
    const Core::Json &listed() const { return m_listed; }

    QCoro::Task<> loadChargeableQuotations();

private:
    void redraw();

    QuotationBackend m_quotations;
    Core::SharedBusinessSession m_session;
    QDateTime m_now;
    Core::Json m_rows = Core::Json::array();
    Core::Json m_listed = Core::Json::array();
    bool m_loading = true;
    QStackedWidget *m_body = nullptr;
    QListWidget *m_list = nullptr;
    Core::Ui::ScreenFlow m_reading{this};
};

// Opens the picker over `context` and completes, when it closes, with the chosen quotation row
// (`id`, `folio`, `cliente_id`, `cliente_nombre`, `total`, `vence_en`) or with nothing. Never
// fails.
QCoro::Task<std::optional<Core::Json>> pickQuotationToCharge(QWidget *context,
                                                             Backend::BackendClient &backend,
                                                             const Core::Clock &clock,
                                                             Core::SharedBusinessSession session);

} // namespace Customers::Ui
