#pragma once

#include "business/reports/reportdata.h"

#include <QDate>
#include <QString>

namespace Business::Reports {

// The note under "Ventas": the change against the previous period.
struct ComparisonNote
{
    enum class Tone { Default, Good, Error };
    QString text;
    Tone tone = Tone::Default;
    bool operator==(const ComparisonNote &) const = default;
};
ComparisonNote comparisonNote(double total, double previousTotal);

// The label of a payment method key ("efectivo" → "Efectivo"); an unknown key unchanged.
QString paymentMethodLabel(const QString &key);

// A count or number of a document as received: 12 → "12", 12.5 → "12.5"; missing → "0".
QString valueText(const Json &value);
// A number read with toDouble: as an integer when whole ("3"), otherwise its shortest decimal text
// ("2.5").
QString wholeOrShortest(double value);
// Its shortest decimal text, always with a decimal point ("3.0", "2.5").
QString shortestWithPoint(double value);

// "07:00".
QString hourLabel(const Json &hour);
// "5 mar" from "2025-03-05"; the text itself when it is no date.
QString dayLabel(const QString &isoDay);

// The inventory rows that are at or below their minimum, in their order; products that are not
// kept in stock are left out.
QList<Json> lowStockRows(const Json &inventoryRows);

// "reporte-Caf_Ni_a-2025-03-01-2025-03-30.xlsx" and the print job "reporte-2025-03-01-2025-03-30".
QString workbookFileName(const QString &businessName, const QDate &from, const QDate &to);
QString printJobName(const QDate &from, const QDate &to);

// The rows counted for an export: the days of the report.
int exportRowCount(const Json &sales);

} // namespace Business::Reports
