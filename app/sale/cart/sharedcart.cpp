/*
 * Finds or makes the one Cart in `tabs`; `clock` must outlive it.
 */
#include "sale/cart/sharedcart.h"

#include "sale/cart/cart.h"

namespace Sale {

Cart &sharedCart(Core::ObjectsByType &tabs, Core::Clock &clock)
{
    return tabs.obtain<Cart>([&clock] { return std::make_shared<Cart>(clock); });
}

} // namespace Sale
