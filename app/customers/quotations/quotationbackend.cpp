/*
 * Builds the queries for quotations and runs them through the backend client, handing the rows to
 * the form and cart functions that interpret them. Reads that belong together are started together
 * and joined by awaitAll, while the steps of a save run one after another because each needs the
 * one before. The object holds only a reference to the client, so copies are cheap but the client
 * must outlive every running task. addQuotationToCart uses such a copy to read first and change
 * the cart afterwards.
 */
#include "customers/quotations/quotationbackend.h"

#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"
#include "core/errors/failures.h"
#include "core/format/dates.h"
#include "customers/customers/awaitall.h"
#include "customers/quotations/quotationlist.h"
#include "sale/cart/cart.h"

#include <array>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

constexpr int kChargeableLimit = 300;
constexpr int kCatalogLimit = 20;

// Asks for exactly one row, so an id that matches nothing is a failure and not an empty answer.
Backend::Query headerRead(const QString &id)
{
    Backend::Query query(u"cotizaciones"_s);
    query.select(u"*"_s).eq(u"id"_s, id).single();
    return query;
}

// Sorted by `orden`, since the form and the cart take the lines in the order they arrive.
Backend::Query detailRead(const QString &id)
{
    Backend::Query query(u"cotizacion_detalle"_s);
    query.select(u"*"_s).eq(u"cotizacion_id"_s, id).order(u"orden"_s);
    return query;
}

// Shared by products and services, which differ only in table and columns. An empty `q` makes the
// pattern "%%", which matches every name, so the limit alone bounds the answer.
Backend::Query catalogRead(const QString &table, const QString &columns, const QString &tenantId,
                           const QString &q)
{
    Backend::Query query(table);
    query.select(columns)
        .eq(u"tenant_id"_s, tenantId)
        .eq(u"activo"_s, true)
        .ilike(u"nombre"_s, u'%' + q + u'%')
        .limit(kCatalogLimit);
    return query;
}

// A cart being charged takes nothing: the cashier is told, and nothing of the quotation goes in.
void refuseWhileCharging(const Sale::Cart &cart)
{
    if (cart.charging())
        throw Core::PlainMessage(Sale::waitForChargeText(u"agregar la cotización"_s));
}

} // namespace

QCoro::Task<Core::Json> QuotationBackend::loadQuotations(QString tenantId)
{
    // The builder captures the tenant id by value, so it does not depend on the parameter while
    // pages are being fetched.
    auto loading = Backend::fetchAllPages(m_backend, [tenantId] {
        Backend::Query query(u"cotizaciones"_s);
        query
            .select(
                u"id, folio, cliente_nombre, total, moneda, tipo_cambio, creado_en, vence_en, cobrada_en"_s)
            .eq(u"tenant_id"_s, tenantId)
            .order(u"creado_en"_s, Backend::Order::Descending)
            .order(u"id"_s);
        return query;
    });
    co_return co_await loading;
}

// `vence_en` is compared in UTC and strictly, so a quotation expiring exactly at `now` is left
// out.
QCoro::Task<Core::Json> QuotationBackend::loadChargeableQuotations(QString tenantId, QDateTime now)
{
    Backend::Query query(u"cotizaciones"_s);
    query.select(u"id, folio, cliente_id, cliente_nombre, total, con_iva, iva, vence_en"_s)
        .eq(u"tenant_id"_s, tenantId)
        .gt(u"vence_en"_s, Core::isoUtc(now))
        .isNull(u"cobrada_en"_s)
        .order(u"creado_en"_s, Backend::Order::Descending)
        .limit(kChargeableLimit);
    auto reading = m_backend.run(std::move(query));
    co_return co_await reading;
}

QCoro::Task<Core::Json> QuotationBackend::searchCatalogItems(QString tenantId, QString typed)
{
    // Cleaned once, so both tables are searched for the same text.
    const QString q = catalogSearchText(typed);
    // Both run at once.
    std::array<QCoro::Task<Core::Json>, 2> reads = {
        m_backend.run(catalogRead(u"productos"_s, u"id, nombre, precio, categoria, descripcion"_s,
                                  tenantId, q)),
        m_backend.run(catalogRead(u"servicios"_s,
                                  u"id, nombre, precio, categoria, descripcion, duracion_minutos"_s,
                                  tenantId, q))};
    auto both = awaitAll(std::move(reads));
    const std::array<Core::Json, 2> rows = co_await both;
    co_return catalogResults(rows[0], rows[1]);
}

QCoro::Task<> QuotationBackend::loadStoredQuotation(std::shared_ptr<QuotationForm> form,
                                                    QString quotationId)
{
    std::array<QCoro::Task<Core::Json>, 2> reads = {m_backend.run(headerRead(quotationId)),
                                                    m_backend.run(detailRead(quotationId))};
    // awaitAll waits for both reads even when one fails, then throws the first failure in array
    // order, so the form is not touched until both rows are here. The shared pointer keeps the
    // form alive during the wait.
    auto both = awaitAll(std::move(reads));
    const std::array<Core::Json, 2> rows = co_await both;
    readStoredQuotation(*form, rows[0], rows[1]);
}

QCoro::Task<> QuotationBackend::saveQuotation(std::shared_ptr<QuotationForm> form,
                                              Core::SharedBusinessSession session)
{
    // Header and lines are taken from the form before the first wait, so edits made while the call
    // is under way are not part of what it stores.
    Core::Json datos = quotationDatos(*form, *session);
    // A null `p_id` stands for a form that has no id yet; otherwise the form's own id is sent.
    Core::Json params = {{"p_tenant", Core::toStd(Core::tenantId(*session))},
                         {"p_id", form->quotationId ? Core::Json(Core::toStd(*form->quotationId))
                                                    : Core::Json(nullptr)},
                         {"p_datos", std::move(datos)},
                         {"p_lineas", quotationLines(*form)}};
    auto storing = m_backend.rpc(u"guardar_cotizacion"_s, std::move(params));
    const Core::Json answer = co_await storing;
    const QString id = answer.is_string() ? Core::fromStd(answer.get<std::string>()) : QString();
    form->quotationId = id;

    // The days are not among the values quotationDatos builds, so they need their own update,
    // which can run only once the id is known. toInt gives 0 for text that is no number, so the
    // form should have passed validateQuotation before.
    Backend::Query days(u"cotizaciones"_s);
    days.update({{"dias_vigencia", form->validityDaysText.trimmed().toInt()}}).eq(u"id"_s, id);
    auto updating = m_backend.run(std::move(days));
    co_await updating;

    // Read last so that the stored row includes the days just written; the expiry and charged
    // checks work from this row.
    auto reading = m_backend.run(headerRead(id));
    form->storedRow = co_await reading;
}

QCoro::Task<Core::Json> QuotationBackend::reactivateQuotation(QString quotationId)
{
    auto reactivating =
        m_backend.rpc(u"reactivar_cotizacion"_s, Core::Json{{"p_id", Core::toStd(quotationId)}});
    // Must finish before the read below, or the row could still carry the old expiry.
    co_await reactivating;
    auto reading = m_backend.run(headerRead(quotationId));
    co_return co_await reading;
}

QCoro::Task<> QuotationBackend::deleteQuotation(QString quotationId)
{
    Backend::Query query(u"cotizaciones"_s);
    query.remove().eq(u"id"_s, quotationId);
    auto deleting = m_backend.run(std::move(query));
    co_await deleting;
}

QCoro::Task<Core::Json> QuotationBackend::loadDetailRows(QString quotationId)
{
    auto reading = m_backend.run(detailRead(quotationId));
    co_return co_await reading;
}

QCoro::Task<QString> QuotationBackend::saveConceptToCatalog(QString table, Core::Json record)
{
    Backend::Query query(table);
    // The select makes the insert answer with the new row's id, sparing a second read.
    query.insert(std::move(record)).select(u"id"_s).single();
    auto inserting = m_backend.run(std::move(query));
    const Core::Json row = co_await inserting;
    co_return Core::text(row, "id");
}

QuotationForm QuotationBackend::newQuotation(const Core::BusinessSession &session) const
{
    // Without a signed-in user both texts are empty, and so is the form's "served by".
    const std::optional<Backend::AuthUser> user = m_backend.auth().currentUser();
    return newQuotationForm(session, user ? user->nombre() : QString(),
                            user ? user->email : QString());
}

QCoro::Task<QuotationBackend::CartFill> QuotationBackend::readForCart(Core::Json quotationRow,
                                                                      bool withCustomer)
{
    CartFill fill;
    auto lines = m_backend.run(detailRead(Core::text(quotationRow, "id")));
    fill.detailRows = co_await lines;
    if (withCustomer) {
        Backend::Query query(u"clientes"_s);
        // Unlike headerRead, a customer that is not found is no failure here: the quotation can
        // still go into the cart without one.
        query.select(u"*"_s).eq(u"id"_s, Core::text(quotationRow, "cliente_id")).maybeSingle();
        auto reading = m_backend.run(std::move(query));
        const Core::Json customer = co_await reading;
        if (customer.is_object())
            fill.customer = customer;
    }
    co_return fill;
}

// Takes the backend wrapper and the row by value, so both stay in the coroutine while it is
// suspended. The QPointer turns null when the cart is destroyed, hence the check before each
// stretch that uses it.
QCoro::Task<> addQuotationToCart(QuotationBackend quotations, QPointer<Sale::Cart> cart,
                                 Core::Json quotationRow)
{
    if (!cart)
        co_return;
    refuseWhileCharging(*cart);
    // The customer is read only when it could be used: a cart that already has one keeps it.
    const bool withCustomer =
        !Core::text(quotationRow, "cliente_id").isEmpty() && !cart->customer().has_value();
    auto reading = quotations.readForCart(quotationRow, withCustomer);
    QuotationBackend::CartFill fill = co_await reading;
    if (!cart)
        co_return;
    // From here to the end nothing waits, so no charge can begin between this check and the last
    // line added.
    refuseWhileCharging(*cart); // a charge begun during the read
    // Asked again because a customer may have been chosen in the cart during the read; that choice
    // wins.
    if (fill.customer && !cart->customer())
        cart->setCustomer(std::move(fill.customer));
    cart->setQuotationId(Core::text(quotationRow, "id"));
    std::vector<Sale::CartLine> lines =
        quotationCartLines(fill.detailRows, qint64(Core::number(quotationRow, "folio")));
    // Worked out from the quotation's own lines before it joins them, so it cannot count itself or
    // other things already in the cart.
    if (std::optional<Sale::CartLine> iva = quotationIvaLine(quotationRow, lines))
        lines.push_back(std::move(*iva));
    cart->addCartLines(std::move(lines));
}

} // namespace Customers
