#pragma once

namespace Core::Ui {
struct AppContext;
}

namespace Sale::Ui {

// The register's part of the program: the run's one checkout and offline queue (whose delivery,
// pending count and first-run question about payment methods it lends the home shell), and its
// tabs ("Vender", always first, and "Caja"). Registered after the modules that lend it services:
// the checkout takes what they lent when it is made.
void registerSaleModule(Core::Ui::AppContext &app);

} // namespace Sale::Ui
