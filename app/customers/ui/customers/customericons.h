#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace Customers::Ui {

// The line icons of the customer screens, drawn by code on the 24 x 24 grid of the shared icons.
enum class CustomerIcon { Person, PersonAdd, Search, Refresh };

QPixmap customerIconPixmap(CustomerIcon kind, int size, const QColor &color,
                           qreal devicePixelRatio = 1.0);
QIcon customerIcon(CustomerIcon kind, const QColor &color, int size = 24);

} // namespace Customers::Ui
