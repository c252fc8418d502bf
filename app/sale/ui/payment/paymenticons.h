#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace Sale::Ui {

// The line icons of the payment dialogs, drawn like the shell's: "payments", "currency_exchange",
// "credit_card", "bank", "person", "receipt", "print". An unknown name draws nothing.
QPixmap paymentIconPixmap(const QString &name, int size, const QColor &color,
                          qreal devicePixelRatio = 1.0);

} // namespace Sale::Ui
