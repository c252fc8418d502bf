#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"
#include "customers/customers/customerbackend.h"
#include "customers/ui/pickers/searchpicker.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class QListView;

namespace Customers::Ui {

class CustomerListModel;

// "Seleccionar cliente": searches the business's active customers on the backend while the user
// types, and creates one on the spot with "Nuevo". Closes with the chosen row put into `chosen`.
class CustomerPickerDialog final : public SearchPicker
{
    Q_OBJECT
public:
    CustomerPickerDialog(CustomerBackend customers, Core::SharedBusinessSession session,
                         std::shared_ptr<std::optional<Core::Json>> chosen,
                         QWidget *parent = nullptr);

    const CustomerListModel &found() const { return *m_model; }

    QCoro::Task<> search(QString typed);
    QCoro::Task<> createCustomer();

private:
    void showFound(Core::Json rows) override;

    CustomerBackend m_customers;
    Core::SharedBusinessSession m_session;
    QListView *m_list = nullptr;
    CustomerListModel *m_model = nullptr;
    Core::Ui::ScreenFlow m_creating{this};
};

// Opens the picker over `context` for the session's business and completes, when it closes, with
// the chosen `clientes` row (all columns) or with nothing (cancelled, dismissed, nothing created).
// Never fails.
QCoro::Task<std::optional<Core::Json>> pickCustomer(QWidget *context, CustomerBackend customers,
                                                    Core::SharedBusinessSession session);

} // namespace Customers::Ui
