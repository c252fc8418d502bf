/*
 * Turns a cart and its payments into the JSON document of a sale, tells an answered refusal from
 * other failures, and keeps transfer references on the device. The references form one JSON object
 * keyed by sale id, read and written back whole. buildSalePayload() gives each document a new id,
 * so a second call for the same cart describes a different sale.
 */
#include "sale/checkout/saledocument.h"

#include "core/errors/failures.h"
#include "core/format/dates.h"
#include "core/format/uuid.h"
#include "core/store/localstore.h"
#include "sale/cart/cart.h"

#include <algorithm>

namespace Sale {

Core::Json buildSalePayload(const Cart &cart, const std::optional<QString> &registerId,
                            const std::vector<PaymentLine> &payments, const QString &branchId,
                            const QDateTime &now)
{
    Core::Json doc = Core::Json::object();
    doc["id"] = Core::newUuid().toStdString();
    doc["sucursal_id"] = branchId.toStdString();
    if (registerId)
        doc["caja_id"] = registerId->toStdString();
    if (cart.customer()) {
        // The row is const and may lack an id, hence find() and not []; the document then carries
        // no customer at all.
        const auto id = cart.customer()->find("id");
        if (id != cart.customer()->end())
            doc["cliente_id"] = *id;
    }
    doc["origen"] = "online";
    doc["creado_en"] = Core::isoUtc(now).toStdString();
    if (cart.saleDiscount() > 0)
        doc["descuento_venta"] = wireNumber(cart.saleDiscount());
    Core::Json lines = Core::Json::array();
    for (const CartLine &line : cart.lines())
        lines.push_back(cartLineToSaleJson(line));
    doc["lineas"] = std::move(lines);
    Core::Json pagos = Core::Json::array();
    for (const PaymentLine &payment : payments)
        pagos.push_back(paymentLineToJson(payment));
    doc["pagos"] = std::move(pagos);
    return doc;
}

// An AuthError counts as an answer unless it is marked unreachable; an exception of any other type
// gives false, so it is not taken for a refusal.
bool isAnsweredRefusal(const std::exception &failure)
{
    if (const auto *backend = dynamic_cast<const Core::BackendError *>(&failure))
        return backend->code() != QLatin1StringView("PT429"); // "slow down" refuses nothing
    if (const auto *auth = dynamic_cast<const Core::AuthError *>(&failure))
        return !auth->unreachable();
    return false;
}

Core::Json loadTransferProofs(const Core::LocalStore &store)
{
    const std::optional<QString> stored = store.getText(QString::fromLatin1(TransferProofsKey));
    if (!stored)
        return Core::Json::object();
    std::optional<Core::Json> proofs = Core::parseJson(*stored);
    // Text that does not parse, or parses to something other than an object, counts as no
    // references, and the next write replaces it.
    return proofs && proofs->is_object() ? std::move(*proofs) : Core::Json::object();
}

QCoro::Task<> rememberTransferProof(Core::LocalStore &store, QString saleId, QString reference)
{
    Core::Json proofs = loadTransferProofs(store);
    // A second reference for the same sale replaces the first.
    proofs[saleId.toStdString()] = reference.toStdString();
    co_await store.setText(QString::fromLatin1(TransferProofsKey), Core::dumpJson(proofs));
}

std::vector<std::pair<QString, double>> localArticleQuantities(const std::vector<CartLine> &lines)
{
    // A vector keeps the articles in the order the cart first names them.
    std::vector<std::pair<QString, double>> quantities;
    for (const CartLine &line : lines) {
        if (line.kind != LineKind::Concept)
            continue;
        const auto same =
            std::find_if(quantities.begin(), quantities.end(),
                         [&](const auto &entry) { return entry.first == line.itemId; });
        if (same != quantities.end())
            same->second = line.quantity;
        else
            quantities.emplace_back(line.itemId, line.quantity);
    }
    return quantities;
}

} // namespace Sale
