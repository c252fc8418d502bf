#pragma once

namespace Core::Ui {
struct AppContext;
}

namespace Catalog::Ui {

// The catalog's part of the program: its tabs ("Catálogo", and "Inventario" for managers), and
// what it lends the register: the catalog's photos and the replacement picker to the sale screen,
// the lowering of the device's articles to the checkout.
void registerCatalogModule(Core::Ui::AppContext &app);

} // namespace Catalog::Ui
