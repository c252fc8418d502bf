#include "sale/checkout/saleregistration.h"

#include "core/backend/backend.h"

namespace Sale {

QCoro::Task<> registerSale(Backend::BackendClient &backend, Core::Json document,
                           std::chrono::milliseconds limit)
{
    // The sale names its quotation too: the backend accepts the quotation's prices and discounts
    // from a cashier by it, and marks the quotation only for the sale that charged it.
    std::optional<Core::Json> quotation;
    if (const auto it = document.find("cotizacion_id"); it != document.end() && !it->is_null())
        quotation = *it;
    const Core::Json saleId = document.value("id", Core::Json());

    Core::Json params = Core::Json::object();
    params["p_venta"] = std::move(document);
    auto sale = backend.rpc(QStringLiteral("registrar_venta"), std::move(params), limit);
    co_await sale;

    if (!quotation)
        co_return;
    Core::Json marking = Core::Json::object();
    marking["p_id"] = *quotation;
    marking["p_venta"] = saleId;
    try {
        auto mark =
            backend.rpc(QStringLiteral("marcar_cotizacion_cobrada"), std::move(marking), limit);
        co_await mark;
    } catch (const std::exception &failure) {
        qInfo("The quotation of a registered sale was not marked as charged: %s", failure.what());
    }
}

} // namespace Sale
