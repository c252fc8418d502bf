#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace Core::Ui {

// Line icons of the sign-in, password and businesses screens, drawn by code on a 24 x 24 grid like
// the shared ones.
enum class AccountIcon {
    Eye,
    EyeOff,
    LockReset,
    Shop,
    ChevronRight,
    Logout,
    History,
    AdminPanel,
    ManageAccounts,
    AddBusiness,
    CheckCircle,
    Circle,
    Register
};

QPixmap accountIconPixmap(AccountIcon kind, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon accountIcon(AccountIcon kind, const QColor &color, int size = 24);

} // namespace Core::Ui
