/*
 * Turns the raw text of an expense form into a checked entry, and loaded rows into totals and
 * display texts. The functions keep no state between calls. Both dated totals go through
 * sumWhere(), which converts each row's time to the caller's zone before a day or month is
 * compared.
 */
#include "business/expenses/expenseform.h"

#include "business/wire.h"
#include "core/format/dates.h"
#include "core/format/numbers.h"

using namespace Qt::StringLiterals;

namespace Business {

std::optional<ExpenseEntry> validateExpenseForm(const ExpenseFormResult &result,
                                                const QString &textLabel,
                                                const QString &amountLabel)
{
    const QString text = result.value(textLabel).trimmed();
    // A missing label reads as empty text and an unreadable amount as 0, so both fail the one
    // check below.
    const double amount = Core::parseAmount(result.value(amountLabel)).value_or(0);
    // Written as !(amount > 0) so that NaN is refused too, which amount <= 0 would let through.
    if (text.isEmpty() || !(amount > 0))
        return std::nullopt;
    return ExpenseEntry{text, amount};
}

QString expenseFormNotice(const QString &textLabel)
{
    return u"Escribe "_s + textLabel + u" y un monto mayor a cero"_s;
}

std::optional<QString> photoFromForm(const ExpenseFormResult &result)
{
    const QString photo = result.value(u"foto"_s);
    // A form without a photo slot and one with an empty slot both give nothing.
    if (photo.isEmpty())
        return std::nullopt;
    return photo;
}

double sumAmounts(const Core::Json &rows)
{
    double sum = 0;
    if (!rows.is_array())
        return sum;
    for (const Core::Json &row : rows)
        sum += Core::number(row, Wire::monto);
    return sum;
}

QString sinceText(const QString &desde)
{
    const QDate day = Core::parseCalendarDate(desde);
    if (!day.isValid())
        return u"Desde "_s;
    return u"Desde "_s + Core::monthName(day.month()) + u' ' + QString::number(day.year());
}

QString amountFieldText(double amount)
{
    QString text = QString::number(amount, 'f', 2);
    // Two decimals lose their trailing zeros: 12.50 becomes "12.5", while 1500.00 shrinks to
    // "1500." and gets one zero back as "1500.0".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text += u'0';
    return text;
}

namespace {

// Rows whose `creado_en` cannot be read are left out of the sum. `counts` sees the time already in
// `zone`: 02:00 UTC on 1 March is still 28 February 2025 at UTC-6 and counts there.
template <typename Counts>
double sumWhere(const Core::Json &rows, const QTimeZone &zone, Counts counts)
{
    double sum = 0;
    if (!rows.is_array())
        return sum;
    for (const Core::Json &row : rows) {
        const QDateTime when = Core::parseTimestamp(Core::text(row, Wire::creado_en));
        if (when.isValid() && counts(when.toTimeZone(zone)))
            sum += Core::number(row, Wire::monto);
    }
    return sum;
}

} // namespace

double todayTotal(const Core::Json &rows, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    return sumWhere(rows, zone, [&](const QDateTime &when) { return when.date() == today; });
}

double monthTotal(const Core::Json &rows, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    return sumWhere(rows, zone, [&](const QDateTime &when) {
        // The year is compared as well, so March 2024 does not add to March 2025.
        return when.date().year() == today.year() && when.date().month() == today.month();
    });
}

QString recordedSubtitle(const Core::Json &row, const char *noteKey, const QTimeZone &zone)
{
    const QDateTime when = Core::parseTimestamp(Core::text(row, Wire::creado_en));
    QString subtitle = when.isValid() ? Core::shortDateTimeText(when.toTimeZone(zone)) : QString();
    const QString note = Core::text(row, noteKey).trimmed();
    if (!note.isEmpty())
        subtitle += u" · "_s + note;
    return subtitle;
}

} // namespace Business
