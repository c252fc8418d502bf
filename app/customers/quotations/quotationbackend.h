#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "customers/quotations/quotationform.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace Backend {
class BackendClient;
}
#include "sale/cart/cart.h"

namespace Customers {

// The quotations' reads and writes against the backend. Every call fails with the client's failure
// types; the screens decide what a failure shows.
class QuotationBackend
{
public:
    explicit QuotationBackend(Backend::BackendClient &backend) : m_backend(backend) {}

    // Every quotation of the business for the list, page by page, newest first.
    QCoro::Task<Core::Json> loadQuotations(QString tenantId);
    // The quotations that can still be charged (not charged, expiring after `now`), at most 300,
    // newest first.
    QCoro::Task<Core::Json> loadChargeableQuotations(QString tenantId, QDateTime now);
    // At most 20 active products and 20 active services whose name contains the typed text.
    QCoro::Task<Core::Json> searchCatalogItems(QString tenantId, QString typed);

    // The header and its lines; the form is filled only when both reads succeeded.
    QCoro::Task<> loadStoredQuotation(std::shared_ptr<QuotationForm> form, QString quotationId);
    // Saves the form: header and lines, then its days of validity, then reads the row back as the
    // form's stored row. The id is kept in the form as soon as the backend gives it, so a later
    // save updates the same quotation even when a step after the first failed.
    QCoro::Task<> saveQuotation(std::shared_ptr<QuotationForm> form,
                                Core::SharedBusinessSession session);
    // Valid again for 30 days; yields the row as it is now.
    QCoro::Task<Core::Json> reactivateQuotation(QString quotationId);
    QCoro::Task<> deleteQuotation(QString quotationId);
    // The stored lines in their order.
    QCoro::Task<Core::Json> loadDetailRows(QString quotationId);
    // A catalog row for a free concept; yields the new row's id.
    QCoro::Task<QString> saveConceptToCatalog(QString table, Core::Json record);
    // A new quotation of the business, served by the signed-in user.
    QuotationForm newQuotation(const Core::BusinessSession &session) const;

    // What a charge puts into a cart, all read before the cart changes.
    struct CartFill
    {
        Core::Json detailRows;
        std::optional<Core::Json> customer;
    };
    // The quotation's lines and, when `withCustomer`, its customer row (none when not found).
    QCoro::Task<CartFill> readForCart(Core::Json quotationRow, bool withCustomer);

private:
    Backend::BackendClient &m_backend;
};

// Puts a stored quotation (`id`, `folio`, `cliente_id`) into the cart: its lines, its customer when
// the cart has none, its id and its IVA line. Everything is read first, so a failure leaves the
// cart as it was; a cart gone meanwhile is left alone. A cart being charged (before or after the
// read) takes none of it: that fails with a sentence asking to wait for the charge to end.
QCoro::Task<> addQuotationToCart(QuotationBackend quotations, QPointer<Sale::Cart> cart,
                                 Core::Json quotationRow);

} // namespace Customers
