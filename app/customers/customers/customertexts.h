#pragma once

#include "core/json/row.h"

#include <QString>

#include <optional>

namespace Core {
class BusinessSession;
}

// What the customer screens write about a customer row and the rows read with it.
namespace Customers {

// The business's own word for a customer: the text under `cliente` of the configuration's
// `etiquetas`, else "cliente".
QString customerLabelWord(const Core::BusinessSession &session);

// "Nuevo " + the word in lower case without a row; "Editar " + the row's name with one.
QString customerFormTitle(const Core::BusinessSession &session,
                          const std::optional<Core::Json> &row);

// The present ones of `telefono` and `email`, joined by " · ".
QString customerContactLine(const Core::Json &row);

// What the customer owes (0 when missing); a debt is only a balance above 0.
double customerBalance(const Core::Json &row);
bool customerOwes(const Core::Json &row);
// "Debe $350.00" while the customer owes, else nothing.
std::optional<QString> debtMark(const Core::Json &row);

// The customers tab's filter: the lower-case text of name, phone and e-mail contains the lower-case
// filter as typed (not trimmed).
bool customerMatchesFilter(const Core::Json &row, const QString &filter);

// "Crédito: debe $X de $Y · Puntos: N", the points as the backend sent them.
QString creditLine(const Core::Json &row);
// "<plan> · <estado>[ · quedan N][ · vence <fecha_fin>]".
QString membershipLine(const Core::Json &membership);
// "dd/MM/yy HH:mm · $total[ (cancelada)]".
QString purchaseLine(const Core::Json &sale);
// "dd/MM/yy HH:mm · <servicio> · <estado>".
QString appointmentLine(const Core::Json &appointment);
// "Abono (saldo $X)".
QString paymentFormTitle(const Core::Json &row);

// A backend timestamp in the device's local time as "dd/MM/yy HH:mm"; "" when it is no timestamp.
QString localTimeText(const QString &isoTimestamp);

} // namespace Customers
