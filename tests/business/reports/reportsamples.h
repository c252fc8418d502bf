#pragma once

#include "business/reports/reportdata.h"
#include "business/reports/reporttexts.h"

namespace ReportSamples {

using Business::Reports::Json;

// A month of a small shop as the backend answers it: two days, two payment methods, a promotion.
inline Json sales()
{
    return Json::parse(
        R"({"total": 1150, "tickets": 5, "ganancia": 400.5, "membresias_vendidas": 350,
        "por_dia": [{"dia": "2025-03-01", "tickets": 3, "total": 650}, {"dia": "2025-03-02", "tickets": 2, "total": 500}],
        "por_metodo": {"efectivo": 800, "tarjeta": 300, "vale": 50},
        "top": [{"descripcion": "Café", "cantidad": 2.5, "importe": 700}, {"descripcion": "Pan", "cantidad": 4, "importe": 450}],
        "citas": {"completadas": 3, "total": 4},
        "promociones": [{"nombre": "Buen fin", "ventas": 2, "descuento": 35.5}]})");
}

inline Json detail()
{
    return Json::parse(
        R"({"por_hora": [{"hora": 7, "tickets": 2, "total": 300}, {"hora": 13, "tickets": 3, "total": 850}],
        "por_cajero": [{"cajero": "Lupita", "tickets": 5, "total": 1150}],
        "egresos": 1300,
        "clientes_top": [{"nombre": "Doña Chela", "compras": 2, "total": 500}],
        "credito_total": 330.5,
        "credito": [{"nombre": "Doña Chela", "telefono": "5512345678", "saldo": 250.5, "limite": 1000},
                    {"nombre": "Memo", "saldo": 80, "limite": 500}],
        "inventario_valor": 4200})");
}

inline QList<Json> lowStock()
{
    return Business::Reports::lowStockRows(Json::parse(R"([
        {"existencia": 2.5, "productos": {"nombre": "Azúcar", "existencia_minima": 5, "activo": true, "inventariable": true}},
        {"existencia": 0, "productos": {"nombre": "Sal", "existencia_minima": 3, "activo": true, "inventariable": true}}])"));
}

inline Business::Reports::ReportData report(bool withDetail = true)
{
    Business::Reports::ReportData r;
    r.sales = sales();
    r.previous = Json{{"total", 1000}};
    if (withDetail)
        r.detail = detail();
    r.lowStock = lowStock();
    return r;
}

} // namespace ReportSamples
