/*
 * Reads and changes a register's shift through the backend, and rebuilds a stored sale into the
 * input a receipt is printed from. Loading finds the open shift first, because its id decides
 * which sales are read, then adds the transfer proofs kept on the device. Opening, closing and
 * cancelling are remote procedure calls that leave no state here, so a caller sees their effect by
 * loading again. A reprint takes its promotion names from the map that `promotions` returns.
 */
#include "sale/shifts/shiftbook.h"

#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"
#include "core/cache/cachedloader.h"
#include "core/clock/clock.h"
#include "core/format/dates.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "sale/promotions/promotiontexts.h"
#include "sale/receipt/receiptwire.h"
#include "sale/shifts/shifttexts.h"
#include "sale/shifts/shiftwire.h"
#include "sale/wire.h"

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

QString wire(const char *name)
{
    return QString::fromLatin1(name);
}

// Returns a reference into `row` or to `fallback`, so both must outlive its use. That is why
// callers keep the fallback in a named local instead of passing a temporary.
const Core::Json &member(const Core::Json &row, const char *key, const Core::Json &fallback)
{
    const auto it = row.is_object() ? row.find(key) : row.end();
    return it != row.end() ? *it : fallback;
}

} // namespace

// The embedded customer, lines and payments come with each sale, so a reprint needs no further
// read of the sale. A field the rebuilding functions below read must be listed here.
QString shiftSalesColumns()
{
    return u"id, creado_en, total, descuento, cambio, estado, clientes(nombre), "
           u"venta_detalle(descripcion, cantidad, importe, precio_unitario, descuento, "
           u"promocion_id), "
           u"venta_pagos(metodo, monto, referencia)"_s;
}

// The proofs live on the device as one JSON object of texts. Nothing kept, text that does not
// parse, or another JSON type gives an empty map, and a value that is not a string is passed over,
// so damaged proofs do not stop a shift from loading.
QMap<QString, QString> loadTransferProofs(const Core::LocalStore &store)
{
    QMap<QString, QString> proofs;
    const std::optional<QString> kept = store.getText(wire(Wire::comprobantes_transferencia));
    if (!kept)
        return proofs;
    const std::optional<Core::Json> map = Core::parseJson(*kept);
    if (!map || !map->is_object())
        return proofs;
    for (auto it = map->begin(); it != map->end(); ++it)
        if (it->is_string())
            proofs.insert(Core::fromStd(it.key()), Core::fromStd(it->get<std::string>()));
    return proofs;
}

// Copies each stored line and adds what the receipt needs beyond it: the gross amount and the
// promotion's text. The order and number of lines stay as stored.
Core::Json rebuildReceiptLines(const Core::Json &sale,
                               const QMap<QString, PromotionRecord> &promotions)
{
    Core::Json lines = Core::Json::array();
    const Core::Json none = Core::Json::array();
    const Core::Json &stored = member(sale, Wire::venta_detalle, none);
    if (!stored.is_array())
        return lines;
    for (const Core::Json &entry : stored) {
        // An entry that is not an object starts as an empty one, so that keys can be set on it.
        Core::Json line = entry.is_object() ? entry : Core::Json::object();
        // Gross before any discount: 3 pieces at 12.50 give 37.50, whatever `importe` says.
        line[Wire::bruto] =
            Core::number(entry, Wire::cantidad) * Core::number(entry, Wire::precio_unitario);
        const auto promotion = promotions.constFind(Core::text(entry, Wire::promocion_id));
        // A promotion missing from the map, as when its read failed, leaves the line without a
        // promotion text; the line itself is still printed.
        if (Core::has(entry, Wire::promocion_id) && promotion != promotions.cend()) {
            line[Wire::promocion] =
                Core::toStd(promotion->name() + u" (del "_s +
                            promotionDateFormat(promotion->promotionStartDate()) + u" al "_s +
                            promotionDateFormat(promotion->promotionEndDate()) + u")"_s);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The sale's stored discount includes those of its lines, so they are taken off to leave the part
// given on the whole sale: 30 with line discounts of 10 and 5 leaves 15. Rounding to cents removes
// the tiny remainders of adding doubles.
double rebuiltSaleDiscount(const Core::Json &sale)
{
    double lineDiscounts = 0;
    const Core::Json none = Core::Json::array();
    const Core::Json &stored = member(sale, Wire::venta_detalle, none);
    if (stored.is_array())
        for (const Core::Json &line : stored)
            lineDiscounts += Core::number(line, Wire::descuento);
    return Core::roundToCents(Core::number(sale, Wire::descuento) - lineDiscounts);
}

// Amounts and payments come from the stored sale, while the business name and ticket settings come
// from the current session. A reprint therefore shows old figures under today's settings.
ReceiptInput reprintInput(const Core::Json &sale, const QMap<QString, PromotionRecord> &promotions,
                          const Core::BusinessSession &session)
{
    ReceiptInput input;
    const Core::Json none;
    const Core::Json &customer = member(sale, Wire::clientes, none);
    if (customer.is_object() && Core::has(customer, Wire::nombre))
        input.customerName = Core::text(customer, Wire::nombre);
    // The time of the sale, not of the reprint, in the device's time zone.
    input.printedAt = Core::parseTimestamp(Core::text(sale, Wire::creado_en)).toLocalTime();
    input.saleId = Core::text(sale, Wire::id);
    // Held in a local because `ticket` refers into it.
    const Core::Json configuration = Core::businessConfiguration(session);
    const Core::Json &ticket = member(configuration, Wire::ticket, none);
    if (ticket.is_object())
        input.settings = ticket;
    input.lines = rebuildReceiptLines(sale, promotions);
    input.businessName = Core::businessName(session);
    input.change = Core::number(sale, Wire::cambio);
    input.total = Core::number(sale, Wire::total);
    const Core::Json &payments = member(sale, Wire::venta_pagos, none);
    input.payments = payments.is_array() ? payments : Core::Json::array();
    input.saleDiscount = rebuiltSaleDiscount(sale);
    return input;
}

ShiftBook::ShiftBook(Backend::BackendClient &backend, Core::LocalStore &store,
                     const Core::Clock &clock)
    : m_backend(backend), m_store(store), m_clock(clock)
{
}

// A failed read of the shift or of the sales passes to the caller, and no partial state is
// returned.
QCoro::Task<ShiftState> ShiftBook::load(QString registerId)
{
    Backend::Query shiftQuery = m_backend.from(wire(Wire::turnos))
                                    .select(u"*"_s)
                                    .eq(wire(Wire::caja_id), registerId)
                                    .eq(wire(Wire::estado), wire(Wire::abierto))
                                    .limit(2)
                                    .maybeSingle();
    auto readingShift = m_backend.run(std::move(shiftQuery));
    const Core::Json shift = co_await readingShift;

    ShiftState state;
    if (shift.is_object())
        state.openShift = shift;
    const QString since = startOfTodayUtc(m_clock.now());
    // With a shift open, its sales are read by shift id, even those made before midnight. With
    // none, the register's sales since the start of today are read instead.
    const std::optional<QString> shiftId =
        state.openShift ? std::optional<QString>(Core::text(*state.openShift, Wire::id))
                        : std::nullopt;
    Backend::BackendClient *backend = &m_backend;
    // Captures copies and a pointer to the client, so each call builds a complete query of its
    // own.
    const std::function<Backend::Query()> build = [backend, shiftId, registerId, since] {
        Backend::Query query = backend->from(wire(Wire::ventas)).select(shiftSalesColumns());
        if (shiftId)
            query.eq(wire(Wire::turno_id), *shiftId);
        else
            query.eq(wire(Wire::caja_id), registerId).gte(wire(Wire::creado_en), since);
        // The id settles the order of sales with the same `creado_en`. Without it, rows with equal
        // times could change places between pages and be repeated or skipped.
        query.order(wire(Wire::creado_en), Backend::Order::Descending).order(wire(Wire::id));
        return query;
    };
    auto readingSales = Backend::fetchAllPages(m_backend, build);
    state.sales = co_await readingSales;
    state.transferProofs = loadTransferProofs(m_store);
    co_return state;
}

QCoro::Task<> ShiftBook::openShift(QString registerId, double openingFloat)
{
    Core::Json params = {{Wire::p_caja_id, Core::toStd(registerId)},
                         {Wire::p_fondo_inicial, openingFloat}};
    auto call = m_backend.rpc(wire(Wire::abrir_turno), std::move(params));
    co_await call;
}

// Sends the counted cash and hands back the procedure's answer for the caller to show. An answer
// that is not an object gives nothing, which is not a failure: a failed call throws instead.
QCoro::Task<std::optional<Core::Json>> ShiftBook::closeShift(QString shiftId, double countedCash)
{
    Core::Json params = {{Wire::p_turno_id, Core::toStd(shiftId)},
                         {Wire::p_efectivo_contado, countedCash}};
    auto call = m_backend.rpc(wire(Wire::cerrar_turno), std::move(params));
    const Core::Json answer = co_await call;
    if (!answer.is_object())
        co_return std::nullopt;
    co_return answer;
}

QCoro::Task<> ShiftBook::cancelSale(QString saleId, QString reason)
{
    Core::Json params = {{Wire::p_venta_id, Core::toStd(saleId)},
                         {Wire::p_motivo, Core::toStd(reason)}};
    auto call = m_backend.rpc(wire(Wire::cancelar_venta), std::move(params));
    co_await call;
}

// All promotions of the business, ended and inactive ones included, because an old sale may name
// one no longer in force.
QCoro::Task<QMap<QString, PromotionRecord>> ShiftBook::promotions(QString tenantId)
{
    QMap<QString, PromotionRecord> byId;
    try {
        Backend::BackendClient *backend = &m_backend;
        // Not a coroutine itself: the read's frame holds its own copies, whatever becomes of the
        // lambda.
        const Core::RowsLoader loader = [backend, tenantId] {
            return backend->run(backend->from(wire(Wire::promociones))
                                    .select(u"*"_s)
                                    .eq(wire(Wire::tenant_id), tenantId));
        };
        // The key differs from the one of the promotions in force, so neither list overwrites the
        // other in the store.
        auto loading = Core::loadWithCache(m_store, u"promociones_todas:"_s + tenantId, loader);
        const Core::Json rows = co_await loading;
        if (rows.is_array())
            for (const Core::Json &row : rows)
                byId.insert(Core::text(row, Wire::id), PromotionRecord(row));
    } catch (const std::exception &error) {
        // The names are an extra on the receipt, so a failure is logged and the reprint goes on
        // with an empty map.
        qInfo("reprint: promotions unavailable, printing without their names (%s)", error.what());
    }
    co_return byId;
}

} // namespace Sale
