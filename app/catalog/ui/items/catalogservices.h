#pragma once

#include "catalog/stock/stockmovement.h"
#include "core/session/businesssession.h"

#include <functional>

class QWidget;

namespace Core {
class LocalStore;
}

namespace Catalog::Ui {

// Opens the stock movement dialog for a product row and runs `done` once a movement was sent.
using OpenStockMovement = std::function<void(QWidget *context, const Core::Json &product,
                                             StockMovementKind kind, std::function<void()> done)>;

// What the catalog's screens take from outside the catalog, each empty until it is wired.
struct CatalogServices
{
    // The "Promociones" section's screen; empty shows the section's empty state.
    std::function<QWidget *(const Core::SharedBusinessSession &session, QWidget *parent)>
        promotionsScreen;
    // Shows "web:" pictures.
    const Core::LocalStore *store = nullptr;
    // The product rows' stock entries; empty hides them (the catalog tab fills it).
    OpenStockMovement openStockMovement;
};

} // namespace Catalog::Ui
