#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"
#include "customers/customers/customerbackend.h"

#include <QWidget>

#include <QCoroTask>

class QLabel;
class QPushButton;

namespace Customers::Ui {

// What the business knows of one customer (contact, credit against the limit, points, memberships,
// the newest purchases and appointments), with "Editar" and, while something is owed, "Abonar".
class CustomerDetailDialog final : public QWidget
{
    Q_OBJECT
public:
    CustomerDetailDialog(CustomerBackend customers, Core::SharedBusinessSession session,
                         Core::Json row, QWidget *parent = nullptr);

    // Opens the dialog over `context` and completes when it is closed.
    static QCoro::Task<> show(QWidget *context, CustomerBackend customers,
                              Core::SharedBusinessSession session, Core::Json row);

    const Core::Json &customer() const { return m_row; }
    // How many reads of the detail have ended, whether they brought anything or not.
    int finishedLoads() const { return m_finishedLoads; }

    // Reads memberships, purchases, appointments and the row again; a failed read changes nothing.
    QCoro::Task<> loadCustomerDetail();
    // Asks for an amount, sends it as a payment on account and reads the detail again.
    QCoro::Task<> registerCustomerPayment();
    QCoro::Task<> editCurrentCustomer();

private:
    void showDetail();

    CustomerBackend m_customers;
    Core::SharedBusinessSession m_session;
    Core::Json m_row;
    CustomerDetail m_detail;
    int m_finishedLoads = 0;

    QLabel *m_title = nullptr;
    QLabel *m_contact = nullptr;
    QLabel *m_credit = nullptr;
    QLabel *m_memberships = nullptr;
    QLabel *m_purchases = nullptr;
    QLabel *m_appointments = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_payButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_acting{this};
};

} // namespace Customers::Ui
