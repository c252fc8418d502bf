#pragma once

#include "sale/selling/salereads.h"

#include <functional>
#include <stdexcept>

namespace SaleTest {

// The register's reads as the test answers them. Unset, the catalog is empty, nothing was kept and
// the points read fails (the screen then keeps the points the picker gave).
class FakeSaleReads final : public Sale::SaleReads
{
public:
    std::function<QCoro::Task<Sale::SaleCatalogRows>()> catalog;
    std::function<QCoro::Task<std::optional<Sale::SaleCatalogRows>>()> kept;
    std::function<QCoro::Task<Core::Json>(QString customerId)> points;

    QCoro::Task<Sale::SaleCatalogRows> loadCatalog() override
    {
        if (!catalog)
            co_return Sale::SaleCatalogRows{};
        auto loading = catalog();
        co_return co_await loading;
    }

    QCoro::Task<std::optional<Sale::SaleCatalogRows>> loadKeptCatalog() override
    {
        if (!kept)
            co_return std::nullopt;
        auto reading = kept();
        co_return co_await reading;
    }

    QCoro::Task<Core::Json> readCustomerPoints(QString customerId) override
    {
        if (!points)
            throw std::runtime_error("no points read in this test");
        auto reading = points(std::move(customerId));
        co_return co_await reading;
    }
};

} // namespace SaleTest
