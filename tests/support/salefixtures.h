#pragma once

#include "core/json/row.h"
#include "sale/cart/cartline.h"
#include "sale/promotions/promotionrecord.h"

#include <QDateTime>

#include <optional>
#include <string>

namespace SaleTest {

inline Core::Json json(const char *text)
{
    return Core::Json::parse(text);
}

// A promotion valid all through 2025 on every day and hour, with `fields` laid over it.
inline Sale::PromotionRecord promotion(const char *fields, const char *id = "p")
{
    Core::Json row = {{"id", id},
                      {"nombre", "Promo"},
                      {"fecha_inicio", "2025-01-01"},
                      {"fecha_fin", "2025-12-31"}};
    row.update(json(fields));
    return Sale::PromotionRecord(row);
}

// A product line whose promotion key is its item id.
inline Sale::CartLine product(const char *id, double price, double quantity = 1)
{
    Sale::CartLine line;
    line.kind = Sale::LineKind::Product;
    line.itemId = QString::fromUtf8(id);
    line.description = QString::fromUtf8(id);
    line.unitPrice = price;
    line.listPrice = price;
    line.quantity = quantity;
    line.promotionKey = line.itemId;
    return line;
}

inline Sale::CartLine withKind(Sale::CartLine line, Sale::LineKind kind)
{
    line.kind = kind;
    return line;
}

inline Sale::CartLine inCategory(Sale::CartLine line, const char *category)
{
    line.category = QString::fromUtf8(category);
    return line;
}

// Local date and time (the engine's "now").
inline QDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// A mid-2025 weekday noon, inside every fixture promotion.
inline QDateTime noon()
{
    return at(2025, 6, 11);
}

inline std::string appliedId(const Sale::CartLine &line)
{
    return line.appliedPromotion ? line.appliedPromotion->id().toStdString() : std::string("none");
}

} // namespace SaleTest
