#pragma once

#include <QString>

namespace Core {

// Rounds an amount to cents, halves away from zero: round(x × 100) / 100.
double roundToCents(double amount);

// The es_MX money text: "$1,234.50", "-$5.00".
QString formatMoney(double amount);

} // namespace Core
