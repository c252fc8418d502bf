#pragma once

#include "core/json/row.h"
#include "sale/cart/cartline.h"
#include "sale/cart/paymentline.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace Core {
class LocalStore;
}

namespace Sale {

class Cart;

// The sale document `registrar_venta` receives; the offline queue keeps and resends it. Its `id` is
// made here, so a sale keeps one identity whether it goes out at once or later from the queue.
Core::Json buildSalePayload(const Cart &cart, const std::optional<QString> &registerId,
                            const std::vector<PaymentLine> &payments, const QString &branchId,
                            const QDateTime &now);

// A failure the backend answered (a coded refusal, or a sign-in refusal while the sign-in service
// is reachable): the sale is refused, not queued. Any other failure means the backend was not
// reached, and so does its "slow down" (PT429): that sale is queued and goes out later.
bool isAnsweredRefusal(const std::exception &failure);

// The local store key of the transfer proofs: a JSON object from sale id to picture reference.
inline constexpr char TransferProofsKey[] = "comprobantes_transferencia";

// The kept proofs; an empty object when the key is absent or unreadable.
Core::Json loadTransferProofs(const Core::LocalStore &store);
// Files `reference` under `saleId`; the task completes when it is on disk.
QCoro::Task<> rememberTransferProof(Core::LocalStore &store, QString saleId, QString reference);

// Item id and quantity of the concept lines, in line order; a later line with the same id replaces
// the earlier quantity.
std::vector<std::pair<QString, double>> localArticleQuantities(const std::vector<CartLine> &lines);

} // namespace Sale
