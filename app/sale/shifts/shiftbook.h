#pragma once

#include "core/json/row.h"
#include "sale/promotions/promotionrecord.h"
#include "sale/receipt/receiptcontent.h"

#include <QMap>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace Backend {
class BackendClient;
}
namespace Core {
class Clock;
class LocalStore;
class BusinessSession;
} // namespace Core

namespace Sale {

// What the cash-shift screen shows: the register's open shift, its sales (or today's when no shift
// is open) newest first, and the transfer proofs kept on this device.
struct ShiftState
{
    std::optional<Core::Json> openShift;
    Core::Json sales = Core::Json::array();
    QMap<QString, QString> transferProofs;
};

// The columns of a listed sale, with its customer, lines and payments.
QString shiftSalesColumns();

// The device's map from sale id to the picture of its transfer proof; empty when none is kept.
QMap<QString, QString> loadTransferProofs(const Core::LocalStore &store);

// The receipt lines of a stored sale: each line with its gross amount, and the name and validity of
// the promotion that discounted it when that promotion is known.
Core::Json rebuildReceiptLines(const Core::Json &sale,
                               const QMap<QString, PromotionRecord> &promotions);
// The sale's own discount: its stored discount less its lines' discounts, to the cent.
double rebuiltSaleDiscount(const Core::Json &sale);
// What a reprint prints: the stored sale with the current receipt settings of the business.
ReceiptInput reprintInput(const Core::Json &sale, const QMap<QString, PromotionRecord> &promotions,
                          const Core::BusinessSession &session);

// The backend side of the cash shifts: reads and the shift functions. The arithmetic of a cash cut
// is the backend's; this only sends and reads.
class ShiftBook
{
public:
    ShiftBook(Backend::BackendClient &backend, Core::LocalStore &store, const Core::Clock &clock);

    // Two open shifts of one register are an error of the read, not a choice.
    QCoro::Task<ShiftState> load(QString registerId);
    QCoro::Task<> openShift(QString registerId, double openingFloat);
    // The `cerrar_turno` answer (nothing when it answered none).
    QCoro::Task<std::optional<Core::Json>> closeShift(QString shiftId, double countedCash);
    QCoro::Task<> cancelSale(QString saleId, QString reason);
    // The tenant's promotions by id through the kept copy; any failure gives none.
    QCoro::Task<QMap<QString, PromotionRecord>> promotions(QString tenantId);

    // The device's store: the queued sales, the transfer proofs' pictures.
    Core::LocalStore &store() const { return m_store; }

private:
    Backend::BackendClient &m_backend;
    Core::LocalStore &m_store;
    const Core::Clock &m_clock;
};

} // namespace Sale
