/*
 * Turns customer rows, and the membership, sale and appointment rows read with them, into single
 * lines of Spanish text. Each function works only from its arguments, so calls may come in any
 * order. The debt texts all rest on customerBalance, and the lines with a time share
 * localTimeText, so a balance or a time reads alike wherever it appears.
 */
#include "customers/customers/customertexts.h"

#include "core/format/dates.h"
#include "core/format/money.h"
#include "core/session/businesssession.h"
#include "customers/wire.h"

#include <QDateTime>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

// A number as the backend sent it (5 stays "5", 2.5 stays "2.5").
QString storedNumber(const Core::Json &row, const char *key, const QString &missing = {})
{
    // Takes the value's text instead of a parsed double, so no number formatting can add or drop
    // decimals.
    return Core::has(row, key) ? Core::text(row, key) : missing;
}

QString joinedName(const Core::Json &row, const char *embed)
{
    // at() throws on a missing key, so a row without the embedded record yields an empty name and
    // its line goes on without it.
    if (!row.is_object() || !row.contains(embed))
        return {};
    return Core::text(row.at(embed), Wire::nombre);
}

} // namespace

QString customerLabelWord(const Core::BusinessSession &session)
{
    // Held in a local because `labels` is an iterator into it.
    const Core::Json configuration = Core::businessConfiguration(session);
    const auto labels = configuration.find(Wire::etiquetas);
    if (labels != configuration.end() && labels->is_object()) {
        const std::optional<QString> word = Core::maybeText(*labels, Wire::cliente);
        // Trimming only decides whether the word is blank; the word itself is returned with its
        // spaces and capitals.
        if (word && !word->trimmed().isEmpty())
            return *word;
    }
    return u"cliente"_s;
}

QString customerFormTitle(const Core::BusinessSession &session,
                          const std::optional<Core::Json> &row)
{
    // With the label "Socio" the title is "Nuevo socio".
    if (!row)
        return u"Nuevo "_s + customerLabelWord(session).toLower();
    return u"Editar "_s + Core::text(*row, Wire::nombre);
}

QString customerContactLine(const Core::Json &row)
{
    QStringList parts;
    for (const char *key : {Wire::telefono, Wire::email}) {
        const QString value = Core::text(row, key);
        if (!value.isEmpty())
            parts << value;
    }
    return parts.join(u" · "_s);
}

double customerBalance(const Core::Json &row)
{
    return Core::maybeNumber(row, Wire::saldo_credito).value_or(0.0);
}

bool customerOwes(const Core::Json &row)
{
    return customerBalance(row) > 0;
}

std::optional<QString> debtMark(const Core::Json &row)
{
    if (!customerOwes(row))
        return std::nullopt;
    return u"Debe "_s + Core::formatMoney(customerBalance(row));
}

// The three texts are joined by single spaces, so a filter can span two of them: "ana 55" finds
// name "Ana" with phone "5512". An empty filter matches every row.
bool customerMatchesFilter(const Core::Json &row, const QString &filter)
{
    const QString haystack = (Core::text(row, Wire::nombre) + u' ' +
                              Core::text(row, Wire::telefono) + u' ' + Core::text(row, Wire::email))
                                 .toLower();
    return haystack.contains(filter.toLower());
}

QString creditLine(const Core::Json &row)
{
    const double limit = Core::maybeNumber(row, Wire::limite_credito).value_or(0.0);
    return u"Crédito: debe "_s + Core::formatMoney(customerBalance(row)) + u" de "_s +
           Core::formatMoney(limit) + u" · Puntos: "_s + storedNumber(row, Wire::puntos, u"0"_s);
}

QString membershipLine(const Core::Json &membership)
{
    QString line =
        joinedName(membership, Wire::membresias) + u" · "_s + Core::text(membership, Wire::estado);
    // Sessions and end date are optional endings, each added only when the row has it.
    if (Core::has(membership, Wire::sesiones_restantes))
        line += u" · quedan "_s + storedNumber(membership, Wire::sesiones_restantes);
    // The end date is written as received, with no conversion to local time that could move it to
    // another day.
    if (Core::has(membership, Wire::fecha_fin))
        line += u" · vence "_s + Core::text(membership, Wire::fecha_fin);
    return line;
}

QString purchaseLine(const Core::Json &sale)
{
    QString line = localTimeText(Core::text(sale, Wire::creado_en)) + u" · "_s +
                   Core::formatMoney(Core::maybeNumber(sale, Wire::total).value_or(0.0));
    // A cancelled sale keeps its total in the line; only the mark sets it apart.
    if (Core::text(sale, Wire::estado) == QLatin1String(Wire::cancelada))
        line += u" (cancelada)"_s;
    return line;
}

QString appointmentLine(const Core::Json &appointment)
{
    return localTimeText(Core::text(appointment, Wire::fecha_inicio)) + u" · "_s +
           joinedName(appointment, Wire::servicios) + u" · "_s +
           Core::text(appointment, Wire::estado);
}

QString paymentFormTitle(const Core::Json &row)
{
    return u"Abono (saldo "_s + Core::formatMoney(customerBalance(row)) + u')';
}

QString localTimeText(const QString &isoTimestamp)
{
    return Core::shortDateTimeText(Core::parseTimestamp(isoTimestamp).toLocalTime());
}

} // namespace Customers
