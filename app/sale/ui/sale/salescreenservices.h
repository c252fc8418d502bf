#pragma once

#include "core/json/idtextmap.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Core {
class Clock;
class LocalStore;
} // namespace Core

namespace Sale {

class Cart;
class CheckoutHost;

// What the sale screen uses of the rest of the program (its own reads are a SaleReads); an empty
// entry hides its action or does nothing.
struct SaleScreenServices
{
    // item id → local photo reference of the catalog's synced photos; tiles show a placeholder
    // without it. Takes the tenant and the products' and services' id → name maps.
    std::function<QCoro::Task<Core::IdTextMap>(QString tenantId, Core::IdTextMap products,
                                               Core::IdTextMap services)>
        loadCatalogPhotos;
    // Charges the cart ("Cobrar").
    std::function<QCoro::Task<>(std::shared_ptr<CheckoutHost>)> checkout;
    // Calls `delivered` (while `receiver` lives) whenever queued sales reached the backend.
    std::function<void(QObject *receiver, std::function<void()> delivered)> watchDeliveries;
    // The customer picker: the chosen `clientes` row or nothing.
    std::function<QCoro::Task<std::optional<Core::Json>>(QWidget *context,
                                                         Core::SharedBusinessSession session)>
        pickCustomer;
    // "Cobrar una cotización": the chosen `cotizaciones` row or nothing.
    std::function<QCoro::Task<std::optional<Core::Json>>(QWidget *context,
                                                         Core::SharedBusinessSession session)>
        pickQuotationToCharge;
    // Loads a quotation into the cart; fails with the cart unchanged.
    std::function<QCoro::Task<>(QPointer<Cart> cart, Core::Json quotation)> addQuotationToCart;
    // The replacement picker over the device's equipment list: the chosen article ({`id`,
    // `nombre`, `precio`, …}) or nothing; a list that cannot be read yields nothing.
    std::function<QCoro::Task<std::optional<Core::Json>>(QWidget *context,
                                                         Core::SharedBusinessSession session)>
        openReplacementPicker;
    // The customer's membership that covers the service for `sessions` sessions, as the cashier
    // chose it, or nothing.
    std::function<QCoro::Task<std::optional<Core::Json>>(QWidget *context, QString customerId,
                                                         QString serviceId, double sessions)>
        findCoveringMembership;
    // Asks and charges the deposit of an appointment the agenda put in the cart; run once after the
    // screen's first frame.
    std::function<QCoro::Task<>(QWidget *screen)> chargeAppointmentDeposit;
    // The shell's count of queued sales, refreshed after a charge.
    std::function<void()> refreshPendingSales;
    // Where the catalog tiles' photos are read from; without it they show a placeholder.
    const Core::LocalStore *photoStore = nullptr;
};

} // namespace Sale
