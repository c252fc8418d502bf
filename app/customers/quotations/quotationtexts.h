#pragma once

#include "core/json/row.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The quotation texts shared by the list, the pickers, the editor and the PDF document.
namespace Customers {

struct QuotationCurrency
{
    QString code;
    QString name;
};

// The currencies a quotation may be shown in, in the order offered; pesos first.
const QList<QuotationCurrency> &quotationCurrencies();
// "USD · Dólares estadounidenses".
QString quotationCurrencyLabel(const QuotationCurrency &currency);
inline const char kPesos[] = "MXN";

// "COT-" and the folio left-padded with "0" to four digits, never cut: 7 → "COT-0007".
QString quotationFolio(qint64 folio);

// "cobrada" once charged; else "vigente" while `vence_en` is later than `now`, "vencida" from
// `vence_en` on (an expiry equal to now is already "vencida").
QString quotationStatus(const Core::Json &row, const QDateTime &now);

// A peso amount in the quotation's currency: divided by `rate` (pesos per unit) unless the code is
// "MXN", with "€" for EUR, "£" for GBP and "$" otherwise, and the code after a blank unless "MXN".
// A rate that is not above zero counts as 1, so no broken number is ever shown.
QString formatQuotationAmount(double pesos, const QString &currencyCode, double rate);

// Three or four letters (A-Z, Ñ, &), six digits and three letters or digits, after trimming and in
// upper case.
bool isValidRfc(const QString &text);

// The row's `categoria`, `descripcion` and `duracion_minutos` + " min", those not blank, joined by
// " · ".
QString catalogNote(const Core::Json &row);

// A backend timestamp as a point in time; invalid when it is none.
QDateTime backendTime(const Core::Json &row, const char *key);

} // namespace Customers
