#pragma once

#include "core/json/row.h"

#include <QString>

// What the operator console writes for a row of admin_tenants. A missing or null text reads as "",
// a missing count as "0" and missing sales as $0.00.
namespace Business {

// "nombre · giro_negocio".
QString consoleBusinessTitle(const Core::Json &row);

// "Alta 01/03/26 · 3 usuarios · 12 clientes · ventas 30 días $1,250.00", followed by
// " · última 04/01/27" when the business has sold.
QString consoleBusinessLine(const Core::Json &row);

// The calendar date of a timestamp text as it is written (no conversion to local time), as
// dd/MM/yy; "" when the text holds no date.
QString consoleDate(const QString &timestamp);

// What the search looks in: nombre, giro_negocio and titular joined with spaces, in lower case.
QString consoleSearchText(const Core::Json &row);

// The search field's placeholder over `count` loaded businesses.
QString consoleSearchPlaceholder(int count);

} // namespace Business
