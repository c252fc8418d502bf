#pragma once

#include "core/json/row.h"
#include "customers/quotations/quotationline.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Core {
class BusinessSession;
}

namespace Customers {

// The quotation editor's form data: the header texts as typed, the lines, and the stored row once
// the quotation exists in the backend. All amounts are pesos; the currency only changes how they
// are shown.
struct QuotationForm
{
    std::optional<QString> quotationId;
    std::optional<Core::Json> storedRow;
    std::optional<QString> customerId;
    QString customerName;
    QString phone;
    QString email;
    QString customerRfc;
    QString sellerRfc;
    QString servedBy;
    QString conditions;
    QString exchangeRateText = QStringLiteral("1");
    QString validityDaysText = QStringLiteral("30");
    QString currency = QStringLiteral("MXN");
    bool withIva = false;
    QList<QuotationLine> lines;
    bool loading = true;
    bool saving = false;
};

// A new quotation's form: the seller RFC from the business's `rfc`, "Atendió" from the signed-in
// user's name or, without one, the part of the e-mail address before its "@".
QuotationForm newQuotationForm(const Core::BusinessSession &session, const QString &userName,
                               const QString &userEmail);
// Puts a stored header and its detail rows (in `orden` order) into the form.
void readStoredQuotation(QuotationForm &form, const Core::Json &header,
                         const Core::Json &detailRows);

// 1 for pesos; else the exchange-rate text read as an amount, 0 when it is no number.
double exchangeRate(const QuotationForm &form);
double quotationSubtotal(const QuotationForm &form);
double quotationDiscounts(const QuotationForm &form);
// 16 % of subtotal − discounts, rounded to the cent with halves away from zero; 0 without IVA.
double quotationIva(const QuotationForm &form);
double quotationTotal(const QuotationForm &form);
// A peso amount in the form's currency while its rate is above zero, in pesos otherwise.
QString displayQuotationAmount(const QuotationForm &form, double pesos);

// The creation day (stored, or today for a new quotation) at local midnight.
QDateTime creationDay(const QuotationForm &form, const QDateTime &now);
// The creation day plus the validity in calendar days, at local midnight; none when the validity
// text is not a whole number from 1 to 365.
std::optional<QDateTime> expiryDate(const QuotationForm &form, const QDateTime &now);
// The validity text for a day picked in the editor: calendar days from the creation day.
QString validityDaysFor(const QuotationForm &form, const QDate &picked, const QDateTime &now);

// Stored and its `vence_en` strictly before now (an expiry equal to now is not yet expired).
bool isQuotationExpired(const QuotationForm &form, const QDateTime &now);
bool isQuotationCharged(const QuotationForm &form);
bool canManageQuotations(const Core::BusinessSession &session);
bool isQuotationReadOnly(const QuotationForm &form, const Core::BusinessSession &session,
                         const QDateTime &now);

// The message of the first failing check, or none when the form can be saved.
std::optional<QString> validateQuotation(const QuotationForm &form);

// The `p_datos` and `p_lineas` documents of a save.
Core::Json quotationDatos(const QuotationForm &form, const Core::BusinessSession &session);
Core::Json quotationLines(const QuotationForm &form);

} // namespace Customers
