#pragma once

#include "core/json/row.h"

#include <QList>
#include <QMap>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <utility>

namespace Backend {
class BackendClient;
}

namespace Core {
class BusinessSession;
}

namespace Catalog {

enum class StockMovementKind { Purchase, Adjustment };

QString stockKindWire(StockMovementKind kind); // "compra" / "ajuste"

// Title and fields (label -> initial text) of the movement form for a product row.
QString stockFormTitle(StockMovementKind kind, const Core::Json &product);
QList<std::pair<QString, QString>> stockFormFields(StockMovementKind kind,
                                                   const Core::Json &product);
QStringList stockNumericFields(StockMovementKind kind);

// The parameters of `ajustar_inventario` for the filled form; nothing when the quantity is no
// number.
std::optional<Core::Json> stockMovementParams(StockMovementKind kind, const QString &productId,
                                              const QString &branchId,
                                              const QMap<QString, QString> &form);

// Records the movement.
QCoro::Task<> adjustStock(Backend::BackendClient &backend, Core::Json params);

// Purchases of the business, newest first (at most 100).
QCoro::Task<Core::Json> loadStockPurchases(Backend::BackendClient &backend, QString tenantId);

// The stocked, active products a purchase can be recorded for, by name.
QCoro::Task<Core::Json> loadPurchasableProducts(Backend::BackendClient &backend, QString tenantId);

// A purchase row's texts: "<nombre> · +5.0 pz"; "dd/MM/yy HH:mm[ · nota]"; "$12.50 c/u" or empty.
QString purchaseTitle(const Core::Json &row);
QString purchaseSubtitle(const Core::Json &row);
QString purchaseCostText(const Core::Json &row);

// Whether a product matches the picker's search text (name and brand, lower case).
bool productMatchesSearch(const Core::Json &product, const QString &search);

} // namespace Catalog
