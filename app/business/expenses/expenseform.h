#pragma once

#include "core/json/row.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace Business {

// The text and amount of an expense form that passed the check.
struct ExpenseEntry
{
    QString text;
    double amount = 0;
};

// A form's result: field label -> trimmed text, plus "foto" when the photo slot is on.
using ExpenseFormResult = QMap<QString, QString>;

// The text under `textLabel` trimmed and the amount under `amountLabel` as typed ("$1,500" reads
// 1500; text that is no number counts as 0): both when the text is not empty and the amount is
// above zero, otherwise nothing (the caller shows expenseFormNotice()).
std::optional<ExpenseEntry> validateExpenseForm(const ExpenseFormResult &result,
                                                const QString &textLabel,
                                                const QString &amountLabel);
// "Escribe " + label + " y un monto mayor a cero".
QString expenseFormNotice(const QString &textLabel);

// The picture chosen in a form; nothing when there is none.
std::optional<QString> photoFromForm(const ExpenseFormResult &result);

// Σ `monto` of the rows (missing counts 0).
double sumAmounts(const Core::Json &rows);

// "Desde " + the month of a `desde` date as es_MX writes it ("Desde marzo 2025"), read as the
// calendar date it is, in no time zone.
QString sinceText(const QString &desde);
// An amount as the edit field starts with it: a plain decimal number, whole amounts with ".0".
QString amountFieldText(double amount);

// The rows whose `creado_en`, in `zone`, falls on the day of `now` in `zone`, summed.
double todayTotal(const Core::Json &rows, const QDateTime &now, const QTimeZone &zone);
// The rows whose `creado_en`, in `zone`, falls in the month of `now` in `zone`, summed.
double monthTotal(const Core::Json &rows, const QDateTime &now, const QTimeZone &zone);

// "dd/MM/yy HH:mm" of `creado_en` in `zone`, then " · " and the note when there is one.
QString recordedSubtitle(const Core::Json &row, const char *noteKey, const QTimeZone &zone);

} // namespace Business
