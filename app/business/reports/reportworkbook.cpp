/*
 * Lays out a loaded report as a list of sheets whose cells are typed as number or text, ready for
 * the workbook writer. Small helpers read JSON fields tolerantly, and one template turns a JSON
 * array into a sheet with a title row. The sales must be a JSON object, because its fields are
 * read with value(), which throws on other types. The detail is optional and decides which sheets
 * and summary rows appear.
 */
#include "business/reports/reportworkbook.h"

#include "business/reports/reporttexts.h"
#include "core/format/numbers.h"

using namespace Qt::StringLiterals;

namespace Business::Reports {

namespace {

XlsxCell num(const Json &row, const char *key)
{
    return Core::toDouble(row.is_object() ? row.value(key, Json()) : Json());
}

XlsxCell name(const Json &row, const char *key)
{
    const Json value = row.is_object() ? row.value(key, Json()) : Json();
    if (value.is_string())
        return Core::fromStd(value.get<std::string>());
    // Null is caught before valueText, which would turn it into "0" and put a zero where a name or
    // phone number is absent.
    return value.is_null() ? QString() : valueText(value);
}

XlsxRow titles(std::initializer_list<QString> texts)
{
    XlsxRow row;
    for (const QString &t : texts)
        row.append(t);
    return row;
}

// Returns a reference into doc, so doc must outlive its use; the shared static array serves the
// fallback without returning a reference to a temporary. The contains() test must come before
// doc[key], since reading an absent key of a const object is undefined.
const Json &array(const Json &doc, const char *key)
{
    static const Json empty = Json::array();
    return doc.is_object() && doc.contains(key) && doc[key].is_array() ? doc[key] : empty;
}

// The header becomes row one, which the writer prints in bold, followed by one row per element in
// the order received. An empty array still gives a sheet with its titles.
template <typename F>
XlsxSheet sheet(QString title, XlsxRow header, const Json &elements, F &&cells)
{
    XlsxSheet s{std::move(title), {std::move(header)}};
    for (const Json &element : elements)
        s.rows.append(cells(element));
    return s;
}

} // namespace

QList<XlsxSheet> ReportWorkbook::sheets(const ReportData &report, const ReportHeading &heading)
{
    const Json &sales = report.sales;
    // A local copy, so the references that array() returns into it stay valid until the sheets are
    // built.
    const Json detail = report.detail.value_or(Json::object());
    const bool hasDetail = report.detail.has_value();
    const double total = Core::toDouble(sales.value("total", Json()));

    XlsxSheet summary{u"Resumen"_s, {titles({u"Concepto"_s, u"Valor"_s})}};
    summary.rows.append({u"Negocio"_s, heading.businessName});
    summary.rows.append({u"Periodo"_s, heading.periodLabel});
    summary.rows.append({u"Ventas"_s, total});
    summary.rows.append({u"Tickets"_s, num(sales, "tickets")});
    summary.rows.append({u"Ganancia estimada"_s, num(sales, "ganancia")});
    if (hasDetail) {
        const double expenses = Core::toDouble(detail.value("egresos", Json()));
        summary.rows.append({u"Egresos"_s, expenses});
        // Net money is sales minus expenses: 1200 sold and 300 spent gives 900, and the result is
        // negative when expenses are higher.
        summary.rows.append({u"Dinero neto"_s, total - expenses});
        summary.rows.append({u"Saldo a crédito de clientes"_s, num(detail, "credito_total")});
        summary.rows.append({u"Valor del inventario a costo"_s, num(detail, "inventario_valor")});
    }
    if (heading.memberships)
        summary.rows.append({u"Membresías vendidas"_s, num(sales, "membresias_vendidas")});

    // From here on the order of the appends is the order of the tabs. The detail sheets are
    // slotted in between the others, so the listing keeps its sequence with or without them.
    QList<XlsxSheet> sheets{summary};
    sheets.append(sheet(u"Por día"_s, titles({u"Día"_s, u"Tickets"_s, u"Total"_s}),
                        array(sales, "por_dia"), [](const Json &d) {
                            return XlsxRow{name(d, "dia"), num(d, "tickets"), num(d, "total")};
                        }));
    if (hasDetail)
        sheets.append(sheet(u"Por hora"_s, titles({u"Hora"_s, u"Tickets"_s, u"Total"_s}),
                            array(detail, "por_hora"), [](const Json &h) {
                                return XlsxRow{hourLabel(h.value("hora", Json())),
                                               num(h, "tickets"), num(h, "total")};
                            }));
    // por_metodo is an object of method key to amount, not an array of rows, so this sheet is
    // filled by iterating over its keys instead of through sheet().
    XlsxSheet methods{u"Formas de pago"_s, {titles({u"Forma de pago"_s, u"Total"_s})}};
    if (sales.contains("por_metodo") && sales["por_metodo"].is_object())
        for (auto it = sales["por_metodo"].begin(); it != sales["por_metodo"].end(); ++it)
            methods.rows.append(
                {paymentMethodLabel(Core::fromStd(it.key())), Core::toDouble(it.value())});
    sheets.append(methods);
    if (hasDetail)
        sheets.append(
            sheet(u"Por cajero"_s, titles({u"Cajero"_s, u"Tickets"_s, u"Total"_s}),
                  array(detail, "por_cajero"), [](const Json &c) {
                      return XlsxRow{name(c, "cajero"), num(c, "tickets"), num(c, "total")};
                  }));
    sheets.append(
        sheet(u"Más vendidos"_s, titles({u"Producto / servicio"_s, u"Cantidad"_s, u"Importe"_s}),
              array(sales, "top"), [](const Json &t) {
                  return XlsxRow{name(t, "descripcion"), num(t, "cantidad"), num(t, "importe")};
              }));
    if (hasDetail) {
        sheets.append(
            sheet(u"Clientes"_s, titles({u"Cliente"_s, u"Compras"_s, u"Total"_s}),
                  array(detail, "clientes_top"), [](const Json &c) {
                      return XlsxRow{name(c, "nombre"), num(c, "compras"), num(c, "total")};
                  }));
        sheets.append(sheet(u"Crédito"_s,
                            titles({u"Cliente"_s, u"Teléfono"_s, u"Debe"_s, u"Límite"_s}),
                            array(detail, "credito"), [](const Json &c) {
                                return XlsxRow{name(c, "nombre"), name(c, "telefono"),
                                               num(c, "saldo"), num(c, "limite")};
                            }));
    }
    // Each row mixes two levels: the stock belongs to the inventory row, the name and the minimum
    // to the product nested in it.
    XlsxSheet low{u"Existencia mínima"_s, {titles({u"Producto"_s, u"Existencia"_s, u"Mínimo"_s})}};
    for (const Json &row : report.lowStock) {
        const Json product = row.value("productos", Json::object());
        low.rows.append(
            {name(product, "nombre"), num(row, "existencia"), num(product, "existencia_minima")});
    }
    sheets.append(low);
    return sheets;
}

} // namespace Business::Reports
