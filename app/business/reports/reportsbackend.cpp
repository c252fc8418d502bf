/*
 * Starts the backend reads behind a report together, gathers their results into one ReportData,
 * and registers exports with a counter. Sales and promotions are brought into a fixed JSON shape
 * here, so later code can look up keys in the sales without testing its type first. A backend
 * lacking the detail or the counting function is tolerated, while other backend errors reach the
 * caller.
 */
#include "business/reports/reportsbackend.h"

#include "business/reports/reporttexts.h"
#include "core/backend/backend.h"
#include "core/errors/failures.h"
#include "core/format/dates.h"

using namespace Qt::StringLiterals;

namespace Business::Reports {

namespace {

Json periodParams(const QString &tenantId, const ReportPeriod &period)
{
    return Json{{"p_tenant_id", Core::toStd(tenantId)},
                {"p_desde", Core::toStd(Core::calendarDate(period.from))},
                {"p_hasta", Core::toStd(Core::calendarDate(period.to))}};
}

bool isMissingFunction(const std::exception &error)
{
    const auto *backend = dynamic_cast<const Core::BackendError *>(&error);
    return backend && backend->code() == u"PGRST202"_s;
}

// The detail document, or nothing when the backend has no such function.
QCoro::Task<std::optional<Json>> detailOrNone(Backend::AbortableTask<Json> call)
{
    // The await has to sit inside the try for the call's failure to arrive here; the bare throw
    // passes every other BackendError on unchanged.
    try {
        co_return co_await std::move(call);
    } catch (const Core::BackendError &error) {
        if (!isMissingFunction(error))
            throw;
    }
    co_return std::nullopt;
}

} // namespace

QString dailyExportLimitText()
{
    return u"Llegaste al máximo de exportaciones de hoy. Se reinicia mañana."_s;
}

QCoro::Task<ReportData> ReportsBackend::load(QString tenantId, QString branchId,
                                             ReportPeriod period)
{
    auto sales = m_backend.rpc(u"reporte_ventas"_s, periodParams(tenantId, period));
    auto previous = m_backend.rpc(u"reporte_ventas"_s, periodParams(tenantId, period.previous()));
    auto promotions = m_backend.rpc(u"reporte_promociones"_s, periodParams(tenantId, period));
    auto query = m_backend.from(u"inventario"_s);
    // With !inner the filter on productos.activo removes the whole inventory row; a plain embed
    // would keep it and leave productos empty.
    query.select(u"existencia, productos!inner(nombre, existencia_minima, activo, inventariable)"_s)
        .eq(u"sucursal_id"_s, branchId)
        .eq(u"productos.activo"_s, true);
    auto inventory = m_backend.run(std::move(query));
    auto detail = detailOrNone(m_backend.rpc(u"reporte_detalle"_s, periodParams(tenantId, period)));

    ReportData report;
    // The calls are already running, so these awaits only fix the order of collection: if several
    // fail, the first one in this order is thrown.
    report.sales = co_await std::move(sales);
    report.previous = co_await std::move(previous);
    const Json promotionList = co_await std::move(promotions);
    const Json inventoryRows = co_await std::move(inventory);
    report.detail = co_await std::move(detail);
    // Storing under a string key throws on a JSON array or number, so sales must be an object
    // before promociones is added.
    if (!report.sales.is_object())
        report.sales = Json::object();
    report.sales["promociones"] = promotionList.is_array() ? promotionList : Json::array();
    report.lowStock = lowStockRows(inventoryRows);
    co_return report;
}

QCoro::Task<> ReportsBackend::registerExport(QString tenantId, QString kind, int rows)
{
    Json params{
        {"p_tenant", Core::toStd(tenantId)}, {"p_tipo", Core::toStd(kind)}, {"p_filas", rows}};
    try {
        co_await m_backend.rpc(u"registrar_exportacion"_s, std::move(params));
    } catch (const Core::BackendError &error) {
        if (error.code() == u"PGRST202"_s)
            co_return;
        if (error.code() == u"PT429"_s)
            throw Core::Failure(dailyExportLimitText());
        throw;
    }
}

} // namespace Business::Reports
