/*
 * Builds workbooks from the sample report and compares the resulting sheets with literal lists.
 * One test checks which sheets appear and in what order, with and without the detail; the other
 * picks sheets by name and checks their cells, whose type counts as well as their value. Both go
 * through ReportWorkbook::sheets, which takes a report and a heading, so no file is written here.
 */
#include "business/reports/reportworkbook.h"

#include "reportsamples.h"

#include <gtest/gtest.h>

using namespace Business::Reports;
using namespace Qt::StringLiterals;

namespace {

QStringList names(const QList<XlsxSheet> &sheets)
{
    QStringList out;
    for (const XlsxSheet &s : sheets)
        out << s.name;
    return out;
}

// Returns a reference into the given list, so the list must outlive its use. A missing name
// records a failure without stopping the test and yields an empty sheet.
const XlsxSheet &named(const QList<XlsxSheet> &sheets, const QString &name)
{
    for (const XlsxSheet &s : sheets)
        if (s.name == name)
            return s;
    // Static because the function returns a reference: a local sheet would be gone by the time the
    // caller read it.
    static const XlsxSheet none;
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return none;
}

TEST(ReportWorkbook, NineSheetsWithTheDetailFiveWithout)
{
    const ReportHeading heading{u"Café Niña"_s, u"1 mar 2025 – 2 mar 2025"_s, false};
    EXPECT_EQ(names(ReportWorkbook::sheets(ReportSamples::report(true), heading)),
              (QStringList{u"Resumen"_s, u"Por día"_s, u"Por hora"_s, u"Formas de pago"_s,
                           u"Por cajero"_s, u"Más vendidos"_s, u"Clientes"_s, u"Crédito"_s,
                           u"Existencia mínima"_s}));
    EXPECT_EQ(names(ReportWorkbook::sheets(ReportSamples::report(false), heading)),
              (QStringList{u"Resumen"_s, u"Por día"_s, u"Formas de pago"_s, u"Más vendidos"_s,
                           u"Existencia mínima"_s}));
}

TEST(ReportWorkbook, TheCellsOfEachSheet)
{
    const ReportHeading heading{u"Café Niña"_s, u"1 mar 2025 – 2 mar 2025"_s, true};
    const QList<XlsxSheet> sheets = ReportWorkbook::sheets(ReportSamples::report(true), heading);
    // The net line can go below zero: 1150.0 of sales less 1300.0 of expenses gives -150.0.
    EXPECT_EQ(named(sheets, u"Resumen"_s).rows,
              (QList<XlsxRow>{{u"Concepto"_s, u"Valor"_s},
                              {u"Negocio"_s, u"Café Niña"_s},
                              {u"Periodo"_s, u"1 mar 2025 – 2 mar 2025"_s},
                              {u"Ventas"_s, 1150.0},
                              {u"Tickets"_s, 5.0}, // counts are floating numbers in the workbook
                              {u"Ganancia estimada"_s, 400.5},
                              {u"Egresos"_s, 1300.0},
                              {u"Dinero neto"_s, -150.0},
                              {u"Saldo a crédito de clientes"_s, 330.5},
                              {u"Valor del inventario a costo"_s, 4200.0},
                              {u"Membresías vendidas"_s, 350.0}}));
    // Row 0 holds the titles, so row 1 is the first line of data.
    EXPECT_EQ(named(sheets, u"Por día"_s).rows[1], (XlsxRow{u"2025-03-01"_s, 3.0, 650.0}));
    EXPECT_EQ(named(sheets, u"Por hora"_s).rows[1], (XlsxRow{u"07:00"_s, 2.0, 300.0}));
    EXPECT_EQ(named(sheets, u"Formas de pago"_s).rows,
              (QList<XlsxRow>{{u"Forma de pago"_s, u"Total"_s},
                              {u"Efectivo"_s, 800.0},
                              {u"Tarjeta"_s, 300.0},
                              {u"Vales"_s, 50.0}}));
    EXPECT_EQ(named(sheets, u"Más vendidos"_s).rows[1], (XlsxRow{u"Café"_s, 2.5, 700.0}));
    // Memo has no phone: the expected cell is an empty text, which keeps the debt and the limit in
    // their columns.
    EXPECT_EQ(named(sheets, u"Crédito"_s).rows,
              (QList<XlsxRow>{{u"Cliente"_s, u"Teléfono"_s, u"Debe"_s, u"Límite"_s},
                              {u"Doña Chela"_s, u"5512345678"_s, 250.5, 1000.0},
                              {u"Memo"_s, QString(), 80.0, 500.0}}));
    EXPECT_EQ(named(sheets, u"Existencia mínima"_s).rows,
              (QList<XlsxRow>{{u"Producto"_s, u"Existencia"_s, u"Mínimo"_s},
                              {u"Azúcar"_s, 2.5, 5.0},
                              {u"Sal"_s, 0.0, 3.0}}));
    // Without the memberships module its line is left out.
    const QList<XlsxSheet> plain =
        ReportWorkbook::sheets(ReportSamples::report(false), {u"X"_s, u"p"_s, false});
    // Six counts the title row. The full summary above has eleven, so the plain report and the
    // flag turned off drop five lines together.
    EXPECT_EQ(named(plain, u"Resumen"_s).rows.size(), 6);
}

} // namespace
