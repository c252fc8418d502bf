/*
 * Checks the functions behind the stock form and the purchase list by passing them plain texts and
 * JSON and comparing what they return, with no server, store or widget involved. The form is tied
 * together by its visible labels: the purchase labels that stockFormFields hands out are the keys
 * under which stockMovementParams looks up the typed texts, so changing a label on one side alone
 * would lose the value. The last test covers how a stored purchase row is shown and how a product
 * is found by typing.
 */
#include "catalog/stock/stockmovement.h"
#include "support.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using Catalog::StockMovementKind;

namespace {

// What `ajustar_inventario` receives for a filled form; no quantity sends nothing.
TEST(StockMovementParams, FromTheForm)
{
    struct Case
    {
        const char *name;
        StockMovementKind kind;
        // Field label to typed text. A label left out counts like an emptied field: the zero
        // purchase has no note entry and still expects a null p_nota.
        QMap<QString, QString> form;
        const char *params; // nullptr = nothing is sent
    } cases[] = {
        {"adjustment out",
         StockMovementKind::Adjustment,
         {{u"Cantidad (+ entra / − sale)"_s, u"−3"_s}, {u"Nota"_s, u"Merma"_s}},
         R"({"p_producto_id": "p", "p_sucursal_id": "s", "p_cantidad": -3.0, "p_tipo": "ajuste", "p_nota": "Merma",
             "p_costo_unitario": null})"},
        {"purchase, cost emptied, empty note",
         StockMovementKind::Purchase,
         {{u"Piezas recibidas"_s, u"5"_s}, {u"Costo unitario"_s, u""_s}, {u"Nota"_s, u""_s}},
         R"({"p_producto_id": "p", "p_sucursal_id": "s", "p_cantidad": 5.0, "p_tipo": "compra", "p_nota": null,
             "p_costo_unitario": null})"},
        {"decimal comma cost",
         StockMovementKind::Purchase,
         {{u"Piezas recibidas"_s, u"2"_s},
          {u"Costo unitario"_s, u"12,50"_s},
          {u"Nota"_s, u"Factura 7"_s}},
         R"({"p_producto_id": "p", "p_sucursal_id": "s", "p_cantidad": 2.0, "p_tipo": "compra", "p_nota": "Factura 7",
             "p_costo_unitario": 12.5})"},
        {"cost that is no number",
         StockMovementKind::Purchase,
         {{u"Piezas recibidas"_s, u"2"_s}, {u"Costo unitario"_s, u"doce"_s}},
         R"({"p_producto_id": "p", "p_sucursal_id": "s", "p_cantidad": 2.0, "p_tipo": "compra", "p_nota": null,
             "p_costo_unitario": null})"},
        {"zero purchase is sent as typed",
         StockMovementKind::Purchase,
         {{u"Piezas recibidas"_s, u"0"_s}},
         R"({"p_producto_id": "p", "p_sucursal_id": "s", "p_cantidad": 0.0, "p_tipo": "compra", "p_nota": null,
             "p_costo_unitario": null})"},
        {"quantity no number",
         StockMovementKind::Purchase,
         {{u"Piezas recibidas"_s, u"muchas"_s}},
         nullptr},
        {"quantity empty",
         StockMovementKind::Adjustment,
         {{u"Cantidad (+ entra / − sale)"_s, u""_s}},
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Quantity and cost are treated differently when they can't be read: "muchas" as quantity
        // stops the whole movement, while "doce" as cost only turns p_costo_unitario into null.
        // The typographic minus of "−3" must give -3.0 and the comma of "12,50" must give 12.5.
        const auto params = Catalog::stockMovementParams(c.kind, u"p"_s, u"s"_s, c.form);
        if (c.params) {
            // Compared as optionals, so a missing result fails the check instead of being
            // dereferenced.
            EXPECT_EQ(params, std::optional(Core::Json::parse(c.params)));
        } else
            EXPECT_FALSE(params);
    }
}

TEST(StockMovementForm, TitleAndStartingTexts)
{
    const Core::Json product =
        Core::Json::parse(R"({"id": "p", "nombre": "Leche", "costo": 21.5})");
    EXPECT_EQ(Catalog::stockFormTitle(StockMovementKind::Purchase, product), u"Compra · Leche"_s);
    EXPECT_EQ(Catalog::stockFormTitle(StockMovementKind::Adjustment, product), u"Ajuste · Leche"_s);
    // A list of pairs and not a map, so the order of the fields is checked too. The default
    // strings compare equal to empty ones.
    const QList<std::pair<QString, QString>> purchase = {
        {u"Piezas recibidas"_s, {}}, {u"Costo unitario"_s, u"21.5"_s}, {u"Nota"_s, {}}};
    EXPECT_EQ(Catalog::stockFormFields(StockMovementKind::Purchase, product), purchase);
    // A product with no cost starts with an empty field, not "0", which would be sent as a real
    // cost.
    const QList<std::pair<QString, QString>> withoutCost = {
        {u"Piezas recibidas"_s, {}}, {u"Costo unitario"_s, {}}, {u"Nota"_s, {}}};
    EXPECT_EQ(Catalog::stockFormFields(StockMovementKind::Purchase,
                                       Core::Json::parse(R"({"nombre": "x"})")),
              withoutCost);
}

TEST(StockPurchaseRows, ListTextsAndPickerSearch)
{
    const Core::Json row =
        Core::Json::parse(R"({"cantidad": 5, "costo_unitario": 12.5, "nota": "Proveedor",
        "creado_en": "2026-03-02T18:05:00Z", "productos": {"nombre": "Leche"}})");
    // Whole quantities keep one decimal: 5 becomes "+5.0".
    EXPECT_EQ(Catalog::purchaseTitle(row), u"Leche · +5.0 pz"_s);
    // The expected text goes through local time as well, so the test holds in any time zone; at
    // UTC-6 the row would read 12:05.
    EXPECT_EQ(Catalog::purchaseSubtitle(row), QDateTime(QDate(2026, 3, 2), QTime(18, 5), Qt::UTC)
                                                      .toLocalTime()
                                                      .toString(u"dd/MM/yy HH:mm"_s) +
                                                  u" · Proveedor"_s);
    // Only the ending is checked, which leaves the money format open.
    EXPECT_TRUE(Catalog::purchaseCostText(row).endsWith(u" c/u"_s));
    EXPECT_EQ(Catalog::purchaseCostText(Core::Json::parse(R"({"costo_unitario": null})")),
              QString());
    // Without a product the name is empty but the separator stays, hence the leading space.
    EXPECT_EQ(Catalog::purchaseTitle(Core::Json::parse(R"({"cantidad": 2.5})")), u" · +2.5 pz"_s);

    const Core::Json milk =
        Core::Json::parse(R"({"nombre": "Leche", "atributos": {"marca": "Lala"}})");
    // Name and brand are searched as one text in that order, so "leche lala" is found and "lala
    // leche" below is not. Case and outer spaces are ignored, and an empty search matches.
    EXPECT_TRUE(Catalog::productMatchesSearch(milk, u"leche lala"_s));
    EXPECT_TRUE(Catalog::productMatchesSearch(milk, u"  LALA "_s));
    EXPECT_TRUE(Catalog::productMatchesSearch(milk, u""_s));
    EXPECT_FALSE(Catalog::productMatchesSearch(milk, u"lala leche"_s));
    // A product with no attributes is searched by its name alone, without an error.
    EXPECT_FALSE(
        Catalog::productMatchesSearch(Core::Json::parse(R"({"nombre": "Pan"})"), u"lala"_s));
}

} // namespace
