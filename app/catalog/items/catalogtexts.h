#pragma once

#include "core/json/row.h"

#include <QString>

namespace Catalog {

// A stored number as the backend sent it: 30 stays "30", 12.5 stays "12.5"; a text as it is; a
// missing value is the empty text.
QString numberAsSent(const Core::Json &value);

// A number in the shortest form that keeps a decimal point: 5 is "5.0", 2.5 is "2.5".
QString numberWithPoint(double value);

} // namespace Catalog
