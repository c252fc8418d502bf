#include "entry/wiring.h"

#include "business/ui/businessmodule.h"
#include "catalog/ui/catalogmodule.h"
#include "core/ui/app/appcontext.h"
#include "customers/ui/customersmodule.h"
#include "sale/ui/salemodule.h"
#include "sale/ui/shifts/shiftservices.h"

namespace App {

void wireModules(Core::Ui::AppContext &app, DeviceServices device)
{
    // The cash cut starts the device's picture clean-up.
    app.lent.obtain<Sale::Ui::ShiftServices>().purgeOrphanPhotos =
        std::move(device.purgeOrphanPhotos);
    Catalog::Ui::registerCatalogModule(app);
    Customers::Ui::registerCustomersModule(app);
    Business::Ui::registerBusinessModule(app);
    // Last: the checkout takes the services the others lent the register.
    Sale::Ui::registerSaleModule(app);
}

} // namespace App
