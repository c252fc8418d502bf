#pragma once

#include "business/reports/reportdata.h"
#include "business/reports/xlsxworkbookwriter.h"

namespace Business::Reports {

// The report as a workbook: Resumen, Por día, Formas de pago, Más vendidos and Existencia mínima,
// and with the detail also Por hora, Por cajero, Clientes and Crédito, in the order of the listing.
class ReportWorkbook
{
public:
    static QList<XlsxSheet> sheets(const ReportData &report, const ReportHeading &heading);
    static QByteArray bytes(const ReportData &report, const ReportHeading &heading)
    {
        return XlsxWorkbookWriter::write(sheets(report, heading));
    }
};

} // namespace Business::Reports
