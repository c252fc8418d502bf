#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace Core::Ui {

// The line icons of the home shell and the lock screen, drawn by code on a 24-unit grid like the
// shared icons. `name` is a tab's icon name from the session logic ("point_of_sale", "calendar_month",
// "inventory_2", "chair", "people", "account_balance_wallet", "insights", "request_quote", "settings",
// "swap_horiz") or one of the shell's own ("menu", "arrow_back", "cloud_off", "lock_clock"). An
// unknown name draws a plain dot, so a new tab still shows something.
QPixmap shellIconPixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);

} // namespace Core::Ui
