#pragma once

#include <QColor>
#include <QIcon>

namespace Customers::Ui {

// A quotation sheet, a charged mark, and an expired sheet (a lock with a clock).
enum class QuotationIcon { Quote, Charged, Expired, Add };

QIcon quotationIcon(QuotationIcon kind, const QColor &color, int size = 24);

} // namespace Customers::Ui
