#pragma once

#include "core/json/row.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace Core {
class BusinessSession;
}

// The rules of the customer form: which fields it shows, what they start with and what record a
// filled form writes.
namespace Customers {

QString nameFieldLabel();
QString phoneFieldLabel();
QString emailFieldLabel();
QString creditLimitFieldLabel();
QString creditLimitShortHelp();
QString creditLimitExplanation();

struct CustomerFormField
{
    QString label;
    QString initial;
};

// Only the master account and managers see (and so write) the credit limit.
bool formShowsCreditLimit(const Core::BusinessSession &session);

// "Nombre", "Teléfono", "Email" and, for a manager, "Límite de crédito" with the row's values; the
// limit as the backend sent it, "0" without a row or a value.
QList<CustomerFormField> customerFormFields(const Core::BusinessSession &session,
                                            const std::optional<Core::Json> &row);

// What a filled form leads to: nothing to save (empty name), the record to write, or a notice
// (a credit limit that is no amount) and nothing saved.
struct FormNotice
{
    QString text;
};
using CustomerFormOutcome = std::variant<std::monostate, Core::Json, FormNotice>;

// `texts`: label -> the field's trimmed text. The record holds `tenant_id`, `nombre`, `telefono`
// and `email` (null when empty) and, only when the form showed it, `limite_credito`.
CustomerFormOutcome customerRecordFromForm(const Core::BusinessSession &session,
                                           const QMap<QString, QString> &texts);

} // namespace Customers
