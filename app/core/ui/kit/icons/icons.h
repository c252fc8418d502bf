#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's one icon catalogue: every icon is drawn in code, in the colour asked for, so it
// follows the scheme when it is drawn again (see followScheme()).
namespace Core::Ui {

enum class Icon {
    // fields and pictures
    Help,
    AddPhoto,
    Close,
    Photo,
    // accounts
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
    Register,
    // quotations and catalog lines
    Note,
    Box,
    Scissors,
    Delete,
    Pdf,
    Restore,
    Save,
    PersonSearch,
};

QPixmap iconPixmap(Icon kind, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon icon(Icon kind, const QColor &color, int size = 24);

// The icons that tabs name in their definitions ("point_of_sale", "calendar_month", ...); an
// unknown name draws a dot.
QPixmap namedIconPixmap(const QString &name, int size, const QColor &color,
                        qreal devicePixelRatio = 1.0);
// The same as an icon at both pixel ratios (kept once drawn).
QIcon namedIcon(const QString &name, const QColor &color, int size = 24);

} // namespace Core::Ui
