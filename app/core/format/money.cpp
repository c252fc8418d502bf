#include "core/format/money.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Core {

double roundToCents(double amount)
{
    // std::round rounds halves away from zero.
    const double r = std::round(amount * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r; // no "-0"
}

QString formatMoney(double amount)
{
    if (!std::isfinite(amount))
        amount = 0.0; // a broken amount must not turn into a random text on a receipt
    const double cents = roundToCents(amount);
    const bool negative = cents < 0;
    const qint64 whole = qint64(std::llround(std::abs(cents) * 100.0));
    const QString digits = QString::number(whole / 100);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return (negative ? u"-$"_s : u"$"_s) + grouped + u'.' +
           u"%1"_s.arg(whole % 100, 2, 10, QChar(u'0'));
}

} // namespace Core
