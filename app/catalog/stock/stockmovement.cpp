/*
 * Prepares the form for a stock movement, turns the filled form into the parameters of one server
 * call, and reads purchases and products back for display. The form travels as a map from label to
 * text, so the labels below are both what the user reads and the keys the values are found by. The
 * order of use is stockFormFields(), then stockMovementParams() on the typed texts, then
 * adjustStock(), which needs a result that stockMovementParams() did not refuse. No state is kept
 * between calls.
 */
#include "catalog/stock/stockmovement.h"

#include "catalog/items/catalogtexts.h"
#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"
#include "core/format/dates.h"
#include "core/format/money.h"
#include "core/format/numbers.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace {

// stockFormFields(), stockNumericFields() and stockMovementParams() must use the same constants. A
// label spelled differently in one of them raises no error: the lookup gives an empty text, and a
// typed note, for example, would be sent as null.
const QString quantityPurchase = u"Piezas recibidas"_s;
const QString quantityAdjustment = u"Cantidad (+ entra / − sale)"_s;
const QString unitCost = u"Costo unitario"_s;
const QString note = u"Nota"_s;

// A Json built without a value is null, so a missing amount stays distinguishable from an amount
// of 0.
Core::Json amountOrNull(const std::optional<double> &value)
{
    return value ? Core::Json(*value) : Core::Json();
}

} // namespace

QString stockKindWire(StockMovementKind kind)
{
    return kind == StockMovementKind::Purchase ? u"compra"_s : u"ajuste"_s;
}

QString stockFormTitle(StockMovementKind kind, const Core::Json &product)
{
    return (kind == StockMovementKind::Purchase ? u"Compra"_s : u"Ajuste"_s) + u" · "_s +
           Core::text(product, "nombre");
}

QList<std::pair<QString, QString>> stockFormFields(StockMovementKind kind,
                                                   const Core::Json &product)
{
    // The cost starts from the product's own `costo`, so the user only edits it when this purchase
    // differs. The key is checked before it is read because the row is const and cannot gain a
    // missing one.
    if (kind == StockMovementKind::Purchase)
        return {{quantityPurchase, {}},
                {unitCost,
                 numberAsSent(product.is_object() && product.contains("costo") ? product["costo"]
                                                                               : Core::Json())},
                {note, {}}};
    return {{quantityAdjustment, {}}, {note, {}}};
}

QStringList stockNumericFields(StockMovementKind kind)
{
    return kind == StockMovementKind::Purchase ? QStringList{quantityPurchase, unitCost}
                                               : QStringList{quantityAdjustment};
}

std::optional<Core::Json> stockMovementParams(StockMovementKind kind, const QString &productId,
                                              const QString &branchId,
                                              const QMap<QString, QString> &form)
{
    const bool purchase = kind == StockMovementKind::Purchase;
    const std::optional<double> quantity =
        Core::parseAmount(form.value(purchase ? quantityPurchase : quantityAdjustment));
    // Only the quantity can refuse the form. A purchase cost that cannot be read goes out as null,
    // just like one left blank.
    if (!quantity)
        return std::nullopt;
    const QString noteText = form.value(note).trimmed();
    Core::Json params = Core::Json::object();
    params["p_producto_id"] = Core::toStd(productId);
    params["p_sucursal_id"] = Core::toStd(branchId);
    params["p_cantidad"] = *quantity;
    params["p_tipo"] = Core::toStd(stockKindWire(kind));
    params["p_nota"] = noteText.isEmpty() ? Core::Json() : Core::Json(Core::toStd(noteText));
    // An adjustment sends null here even if the form holds a cost. The key itself is present for
    // both kinds, as are the other five.
    params["p_costo_unitario"] =
        purchase ? amountOrNull(Core::parseAmount(form.value(unitCost))) : Core::Json();
    return params;
}

// `params` is taken by value so that it lives in the coroutine while the call is pending;
// `backend` is only referenced and must outlive the task.
QCoro::Task<> adjustStock(Backend::BackendClient &backend, Core::Json params)
{
    co_await backend.rpc(u"ajustar_inventario"_s, std::move(params));
}

QCoro::Task<Core::Json> loadStockPurchases(Backend::BackendClient &backend, QString tenantId)
{
    Backend::Query query = backend.from(u"movimientos_inventario"_s);
    // `productos(nombre)` nests the product's name inside each row, which is where purchaseTitle()
    // looks for it.
    query.select(u"cantidad, costo_unitario, nota, creado_en, productos(nombre)"_s)
        .eq(u"tenant_id"_s, tenantId)
        .eq(u"tipo"_s, u"compra"_s)
        .order(u"creado_en"_s, Backend::Order::Descending)
        .limit(100);
    co_return co_await backend.run(std::move(query));
}

QCoro::Task<Core::Json> loadPurchasableProducts(Backend::BackendClient &backend, QString tenantId)
{
    // Paging takes a function that builds the query, not a finished query. Names can repeat, so
    // `id` breaks ties; without it, rows with equal names could change places between pages and be
    // skipped or listed twice.
    std::function<Backend::Query()> build = [&backend, tenantId] {
        Backend::Query query = backend.from(u"productos"_s);
        query.select(u"id, nombre, costo, atributos"_s)
            .eq(u"tenant_id"_s, tenantId)
            .eq(u"activo"_s, true)
            .eq(u"inventariable"_s, true)
            .order(u"nombre"_s)
            .order(u"id"_s);
        return query;
    };
    co_return co_await Backend::fetchAllPages(backend, std::move(build));
}

QString purchaseTitle(const Core::Json &row)
{
    const Core::Json product =
        row.is_object() && row.contains("productos") ? row["productos"] : Core::Json();
    // The "+" is fixed text and not the sign of the number, which suits rows read by
    // loadStockPurchases().
    return Core::text(product, "nombre") + u" · +"_s +
           numberWithPoint(Core::number(row, "cantidad")) + u" pz"_s;
}

QString purchaseSubtitle(const Core::Json &row)
{
    // The conversion to local time can change the date as well: 02:30 UTC on 2 June reads 20:30 on
    // 1 June on a device at UTC-6.
    QString text =
        Core::shortDateTimeText(Core::parseTimestamp(Core::text(row, "creado_en")).toLocalTime());
    if (const QString n = Core::text(row, "nota"); !n.isEmpty())
        text += u" · "_s + n;
    return text;
}

QString purchaseCostText(const Core::Json &row)
{
    // A row without a cost gives an empty text, so it is not mistaken for a purchase that cost
    // nothing.
    const std::optional<double> cost = Core::maybeNumber(row, "costo_unitario");
    return cost ? Core::formatMoney(*cost) + u" c/u"_s : QString();
}

bool productMatchesSearch(const Core::Json &product, const QString &search)
{
    const QString wanted = search.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    const Core::Json attrs =
        product.is_object() && product.contains("atributos") ? product["atributos"] : Core::Json();
    // Name and brand form one text, so a search may run across both: for name "Cola" and brand
    // "Acme", "cola ac" matches but "acme cola" does not. Accents count, so "cafe" does not find
    // "Café".
    const QString haystack =
        (Core::text(product, "nombre") + u' ' + Core::text(attrs, "marca")).toLower();
    return haystack.contains(wanted);
}

} // namespace Catalog
