/*
 * Turns raw quotation rows, amounts and folios into the short Spanish texts that are shown. No
 * function keeps state beyond its constant tables, and the current time comes in as an argument.
 * The one internal path runs from backendTime, which reads a timestamp, to quotationStatus, which
 * compares it.
 */
#include "customers/quotations/quotationtexts.h"

#include "core/format/dates.h"
#include "core/format/money.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Customers {

const QList<QuotationCurrency> &quotationCurrencies()
{
    static const QList<QuotationCurrency> currencies{{u"MXN"_s, u"Pesos mexicanos"_s},
                                                     {u"USD"_s, u"Dólares estadounidenses"_s},
                                                     {u"EUR"_s, u"Euros"_s},
                                                     {u"CAD"_s, u"Dólares canadienses"_s},
                                                     {u"GBP"_s, u"Libras esterlinas"_s}};
    return currencies;
}

QString quotationCurrencyLabel(const QuotationCurrency &currency)
{
    return currency.code + u" · "_s + currency.name;
}

QString quotationFolio(qint64 folio)
{
    return u"COT-"_s + QStringLiteral("%1").arg(folio, 4, 10, QChar(u'0'));
}

QDateTime backendTime(const Core::Json &row, const char *key)
{
    const std::optional<QString> text = Core::maybeText(row, key);
    if (!text || text->isEmpty())
        return {};
    return Core::parseTimestamp(*text);
}

// The charge is tested first, so a charged quotation stays "cobrada" after its expiry. A missing
// or unreadable `vence_en` gives an invalid time and ends as "vencida".
QString quotationStatus(const Core::Json &row, const QDateTime &now)
{
    if (!Core::text(row, "cobrada_en").isEmpty())
        return u"cobrada"_s;
    const QDateTime expiry = backendTime(row, "vence_en");
    return expiry.isValid() && expiry > now ? u"vigente"_s : u"vencida"_s;
}

QString formatQuotationAmount(double pesos, const QString &currencyCode, double rate)
{
    const bool pesosShown = currencyCode == QLatin1String(kPesos);
    // Written as !(rate > 0) so that NaN also falls back to the plain peso value. With rate 18.5,
    // 1850 pesos become 100.
    const double value = pesosShown || !(rate > 0) ? pesos : pesos / rate;
    QString text = Core::formatMoney(value);
    if (currencyCode == u"EUR"_s)
        text.replace(u'$', u'€');
    else if (currencyCode == u"GBP"_s)
        text.replace(u'$', u'£');
    if (!pesosShown)
        text += u' ' + currencyCode;
    return text;
}

bool isValidRfc(const QString &text)
{
    // Checks the shape only, 12 or 13 characters in all: the six digits are not tested as a date.
    static const QRegularExpression pattern(u"^[A-ZÑ&]{3,4}[0-9]{6}[A-Z0-9]{3}$"_s);
    return pattern.match(text.trimmed().toUpper()).hasMatch();
}

QString catalogNote(const Core::Json &row)
{
    QStringList parts;
    for (const char *key : {"categoria", "descripcion"}) {
        // Blankness is tested on a trimmed copy, but the value is joined as stored.
        const QString value = Core::text(row, key);
        if (!value.trimmed().isEmpty())
            parts << value;
    }
    if (Core::has(row, "duracion_minutos")) {
        const QString minutes = Core::text(row, "duracion_minutos") + u" min"_s;
        parts << minutes;
    }
    return parts.join(u" · "_s);
}

} // namespace Customers
