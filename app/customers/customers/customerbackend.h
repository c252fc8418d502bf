#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace Backend {
class BackendClient;
}

namespace Customers {

// What the customer detail shows besides the row itself, read together.
struct CustomerDetail
{
    Core::Json memberships = Core::Json::array();
    Core::Json purchases = Core::Json::array();
    Core::Json appointments = Core::Json::array();
    Core::Json customer;
};

// The customers' reads and writes against the backend. Every call fails with the client's failure
// types; the screens decide what a failure shows.
class CustomerBackend
{
public:
    explicit CustomerBackend(Backend::BackendClient &backend) : m_backend(backend) {}

    // Every customer of the business, page by page; the kept copy stands in when the backend
    // cannot be reached.
    QCoro::Task<Core::Json> loadCustomers(QString tenantId);
    // At most 20 active customers matching the typed text.
    QCoro::Task<Core::Json> searchCustomers(QString tenantId, QString typed);
    // Inserts (no id) or updates the customer and yields the row as stored.
    QCoro::Task<Core::Json> saveCustomer(Core::Json record, std::optional<QString> id);
    // Memberships, the 20 newest purchases and appointments, and the fresh row; fails when any of
    // the four reads fails.
    QCoro::Task<CustomerDetail> loadDetail(QString customerId);
    // A payment on account, taken at the register when there is one.
    QCoro::Task<> registerPayment(QString customerId, double amount,
                                  std::optional<QString> registerId);

private:
    Backend::BackendClient &m_backend;
};

} // namespace Customers
