/*
 * Holds the rules of a quotation form: filling it from a new or stored quotation, computing its
 * amounts and dates, deciding whether it may be edited, and turning it into the JSON that is
 * saved. Numbers stay as typed text in the form and are parsed on each use, so there are no cached
 * totals to keep in step. Amounts are in pesos throughout; the exchange rate matters only for
 * display and for the saved header. validateQuotation should accept a form before its JSON is
 * built, because the builders themselves refuse nothing.
 */
#include "customers/quotations/quotationform.h"

#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/session/businesssession.h"
#include "customers/quotations/quotationtexts.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

constexpr int kLongestValidity = 365;

// Decimal digits with an optional sign; nothing otherwise (or when the number does not fit).
std::optional<qint64> wholeNumber(const QString &text)
{
    // Checked first so that only plain digits count: "30.5", "1e2" and an empty text give nothing,
    // while " +30 " gives 30.
    static const QRegularExpression digits(u"^[+-]?[0-9]+$"_s);
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The single test of the 1 to 365 range, shared by the expiry date and the validation, so a form
// that shows no expiry for its days is also refused on saving.
std::optional<int> validityDays(const QuotationForm &form)
{
    const std::optional<qint64> days = wholeNumber(form.validityDaysText);
    if (!days || *days < 1 || *days > kLongestValidity)
        return std::nullopt;
    return int(*days);
}

// The shortest text with at least one digit after the point: 1 → "1.0", 17.25 → "17.25".
QString rateText(double rate)
{
    QString text = shortestNumberText(rate);
    // Text with an exponent, such as "1e+21", is left alone, since ".0" after it would no longer
    // be a number.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

} // namespace

QuotationForm newQuotationForm(const Core::BusinessSession &session, const QString &userName,
                               const QString &userEmail)
{
    QuotationForm form;
    form.sellerRfc = Core::text(Core::businessConfiguration(session), "rfc");
    form.servedBy = !userName.isEmpty() ? userName : userEmail.section(u'@', 0, 0);
    return form;
}

// Overwrites the form's fields with the stored ones, replacing unsaved edits. `quotationId` is not
// touched, so it has to be set elsewhere for a later save to update this quotation.
void readStoredQuotation(QuotationForm &form, const Core::Json &header,
                         const Core::Json &detailRows)
{
    form.storedRow = header;
    const QString customer = Core::text(header, "cliente_id");
    form.customerId = customer.isEmpty() ? std::nullopt : std::optional<QString>(customer);
    form.customerName = Core::text(header, "cliente_nombre");
    form.phone = Core::text(header, "cliente_telefono");
    form.email = Core::text(header, "cliente_correo");
    form.customerRfc = Core::text(header, "cliente_rfc");
    form.sellerRfc = Core::text(header, "emisor_rfc");
    form.servedBy = Core::text(header, "atendio");
    form.conditions = Core::text(header, "condiciones");
    const QString currency = Core::text(header, "moneda");
    form.currency = currency.isEmpty() ? QString::fromLatin1(kPesos) : currency;
    // A missing rate becomes "0.0", which validation refuses for any currency other than pesos
    // until one is typed.
    form.exchangeRateText = rateText(Core::maybeNumber(header, "tipo_cambio").value_or(0.0));
    // Checks the type before get<bool>(), which throws on a null or any other non-boolean; those
    // count as no IVA.
    form.withIva = header.is_object() && header.contains("con_iva") &&
                   header["con_iva"].is_boolean() && header["con_iva"].get<bool>();
    form.validityDaysText = Core::has(header, "dias_vigencia")
                                ? QString::number(qint64(Core::number(header, "dias_vigencia")))
                                : u"30"_s;
    // Cleared first, so reading a quotation into a form that already has lines does not double
    // them.
    form.lines.clear();
    if (detailRows.is_array()) {
        for (const Core::Json &row : detailRows)
            form.lines.append(lineFromDetailRow(row));
    }
}

// For pesos the rate is 1 whatever the text field says. For another currency 0 means "no usable
// rate", and callers test for it before dividing or saving.
double exchangeRate(const QuotationForm &form)
{
    if (form.currency == QLatin1String(kPesos))
        return 1.0;
    return Core::parseAmount(form.exchangeRateText).value_or(0.0);
}

// Gross amount, before discounts and unrounded.
double quotationSubtotal(const QuotationForm &form)
{
    double sum = 0;
    for (const QuotationLine &line : form.lines)
        sum += lineQuantity(line) * lineUnitPrice(line);
    return sum;
}

double quotationDiscounts(const QuotationForm &form)
{
    double sum = 0;
    for (const QuotationLine &line : form.lines)
        sum += lineDiscount(line);
    return sum;
}

double quotationIva(const QuotationForm &form)
{
    if (!form.withIva)
        return 0.0;
    // Charged on the amount after discounts and rounded to cents: 99.99 × 0.16 is 15.9984, so the
    // IVA is 16.00 and the total 115.99.
    return std::round((quotationSubtotal(form) - quotationDiscounts(form)) * 0.16 * 100.0) / 100.0;
}

double quotationTotal(const QuotationForm &form)
{
    return quotationSubtotal(form) - quotationDiscounts(form) + quotationIva(form);
}

QString displayQuotationAmount(const QuotationForm &form, double pesos)
{
    const double rate = exchangeRate(form);
    // Written as a negated comparison so that a NaN rate is caught as well; the amount then
    // appears in pesos instead of being converted.
    if (!(rate > 0))
        return Core::formatMoney(pesos);
    return formatQuotationAmount(pesos, form.currency, rate);
}

// The local day counted from, at midnight. A form not yet stored, or whose `creado_en` cannot be
// read, counts from `now`, so its expiry moves on with each day it stays unsaved.
QDateTime creationDay(const QuotationForm &form, const QDateTime &now)
{
    QDateTime created = form.storedRow ? backendTime(*form.storedRow, "creado_en") : QDateTime();
    if (!created.isValid())
        created = now;
    return QDateTime(created.toLocalTime().date(), QTime(0, 0));
}

// Follows the days typed in the form, not the stored `vence_en`. Created on 20 January with 30
// days, it gives 19 February.
std::optional<QDateTime> expiryDate(const QuotationForm &form, const QDateTime &now)
{
    const std::optional<int> days = validityDays(form);
    if (!days)
        return std::nullopt;
    // Calendar days: a change to or from summer time on the way does not move the day.
    return QDateTime(creationDay(form, now).date().addDays(*days), QTime(0, 0));
}

// The reverse of expiryDate: picking 19 February for a quotation of 20 January gives "30". The
// range is not checked here, so picking the creation day gives "0", which validateQuotation
// refuses.
QString validityDaysFor(const QuotationForm &form, const QDate &picked, const QDateTime &now)
{
    return QString::number(creationDay(form, now).date().daysTo(picked));
}

// Judged by the stored `vence_en`, so typing more days does not revive an expired quotation before
// it is saved. One without a stored row or a readable expiry never counts as expired.
bool isQuotationExpired(const QuotationForm &form, const QDateTime &now)
{
    if (!form.storedRow)
        return false;
    const QDateTime expiry = backendTime(*form.storedRow, "vence_en");
    return expiry.isValid() && expiry < now;
}

bool isQuotationCharged(const QuotationForm &form)
{
    return form.storedRow && !Core::text(*form.storedRow, "cobrada_en").isEmpty();
}

bool canManageQuotations(const Core::BusinessSession &session)
{
    return Core::isManagerOrAdmin(session);
}

// Any one of the three reasons is enough, so a user who cannot manage quotations gets even a new
// form read-only.
bool isQuotationReadOnly(const QuotationForm &form, const Core::BusinessSession &session,
                         const QDateTime &now)
{
    return isQuotationExpired(form, now) || isQuotationCharged(form) ||
           !canManageQuotations(session);
}

// Returns the first problem only, in a fixed order, and nothing when the form may be saved.
std::optional<QString> validateQuotation(const QuotationForm &form)
{
    if (form.customerName.trimmed().isEmpty())
        return u"Escribe el nombre del cliente."_s;
    if (form.lines.isEmpty())
        return u"Agrega al menos un producto o servicio."_s;
    for (const QuotationLine &line : form.lines) {
        const QString quoted = u"\""_s + line.description + u"\""_s;
        // The negated comparison refuses NaN along with zero and negative quantities.
        if (!(lineQuantity(line) > 0))
            return u"Revisa la cantidad de "_s + quoted + u"."_s;
        // The text is parsed as well, so an unreadable price is refused whatever number
        // lineUnitPrice makes of it. A price of 0 is allowed.
        if (!Core::parseNumberText(line.unitPriceText) || lineUnitPrice(line) < 0)
            return u"Revisa el precio de "_s + quoted + u"."_s;
        // Money compared as shown: 1.15 × 100 is 114.99999999999999 in doubles, its line $115.00.
        const double discount = lineDiscount(line);
        // A discount equal to the whole line is allowed; only one at least a cent larger is
        // refused.
        if (discount < 0 || Core::roundToCents(discount) >
                                Core::roundToCents(lineQuantity(line) * lineUnitPrice(line)))
            return u"Revisa el descuento de "_s + quoted + u"."_s;
    }
    if (form.currency != QLatin1String(kPesos) && !(exchangeRate(form) > 0))
        return u"Escribe el tipo de cambio del día."_s;
    if (!validityDays(form))
        return u"La vigencia va de 1 a 365 días."_s;
    // Both RFCs are optional: blank ones pass, and only a filled one must be valid.
    for (const QString *rfc : {&form.customerRfc, &form.sellerRfc}) {
        if (!rfc->trimmed().isEmpty() && !isValidRfc(*rfc))
            return u"El RFC \""_s + *rfc + u"\" no es válido."_s;
    }
    return std::nullopt;
}

// Texts go out as typed, without trimming. An absent customer is sent as null, and a form in pesos
// sends a rate of 1.
Core::Json quotationDatos(const QuotationForm &form, const Core::BusinessSession &session)
{
    return Core::Json{{"sucursal_id", Core::toStd(session.branchId())},
                      {"cliente_id", form.customerId ? Core::Json(Core::toStd(*form.customerId))
                                                     : Core::Json(nullptr)},
                      {"cliente_nombre", Core::toStd(form.customerName)},
                      {"cliente_telefono", Core::toStd(form.phone)},
                      {"cliente_correo", Core::toStd(form.email)},
                      {"cliente_rfc", Core::toStd(form.customerRfc)},
                      {"emisor_rfc", Core::toStd(form.sellerRfc)},
                      {"atendio", Core::toStd(form.servedBy)},
                      {"con_iva", form.withIva},
                      {"moneda", Core::toStd(form.currency)},
                      {"tipo_cambio", exchangeRate(form)},
                      {"condiciones", Core::toStd(form.conditions)}};
}

Core::Json quotationLines(const QuotationForm &form)
{
    // Starts as an explicit array because a default Json is null: a form without lines gives []
    // and not null.
    Core::Json lines = Core::Json::array();
    for (const QuotationLine &line : form.lines)
        lines.push_back(quotationLineJson(line));
    return lines;
}

} // namespace Customers
