#pragma once

#include "core/session/objectsbytype.h"

namespace Core {
class Clock;
}

namespace Sale {

class Cart;

// The register's sale in progress of one opened business: made the first time one of its tabs
// asks for it, then the same cart for every tab of that business (the sale screen and the
// quotations that add lines to it), as long as `tabs` is kept.
Cart &sharedCart(Core::ObjectsByType &tabs, Core::Clock &clock);

} // namespace Sale
