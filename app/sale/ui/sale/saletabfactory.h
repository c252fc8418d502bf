#pragma once

#include "core/ui/app/appcontext.h"
#include "sale/ui/sale/salescreenservices.h"

namespace Sale {

// The "Vender" tab's factory: each screen reads its catalog and the customers' points through the
// run's backend, store and clock, and gets the cross-feature services as given (empty ones hide
// their actions).
Core::Ui::TabScreenFactory saleTabFactory(Core::Ui::AppContext &app,
                                          SaleScreenServices crossFeature = {});

} // namespace Sale
