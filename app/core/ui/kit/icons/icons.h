#pragma once

#include "core/ui/kit/theme/colorscheme.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringView>

#include <optional>

// The program's one icon catalogue: every icon is drawn in code. An icon given a colour role of the
// scheme reads that role each time it is painted, so it follows a switch between light and dark by
// itself; no screen sets its icons again.
namespace Core::Ui {

enum class Icon {
    // fields and pictures
    Help,
    AddPhoto,
    Close,
    Photo,
    Warning,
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
    CheckCircle, // filled, with a white tick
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
    // the tabs and the shell
    PointOfSale,
    CalendarMonth,
    Inventory,
    Chair,
    People,
    Wallet,
    Insights,
    RequestQuote,
    Settings,
    SwapHoriz,
    Menu,
    ArrowBack,
    CloudOff,
    LockClock,
    // cash shifts
    Lock,
    LockOpen,
    Undo,
    // payments and receipts
    Payments,
    CurrencyExchange,
    CreditCard,
    Bank,
    Receipt,
    Print,
    ShoppingCart,
    // customers, lists and actions
    Person,
    PersonAdd,
    Search,
    Refresh,
    Add,
    Remove,
    CheckCircleOutline, // an outlined circle with a tick
    MoreVert,
    // the appointment book
    ChevronLeft,
    Schedule, // a clock face
    Event,
    PersonOff,
    Cancel,
    WifiOff,
    Scan, // a bar code between the corners of a scanner's window; the last: IconCount follows it
};
inline constexpr int IconCount = int(Icon::Scan) + 1;

// A colour of the scheme in use (`&ColorScheme::primary`).
using ColorRole = QColor ColorScheme::*;

// The icon in the scheme's `role` colour, read when it is painted. `size` is the size it is drawn
// at when a larger one is asked for (and twice that for a larger one still), as an icon that holds
// pixmaps of that size at both pixel ratios.
QIcon icon(Icon kind, ColorRole role, int size = 24);
// The icon in one colour that is not the scheme's (a state's mark that keeps its colour); a colour
// of the scheme goes by its role instead, or the icon would keep it after a switch.
QIcon iconInColor(Icon kind, const QColor &color, int size = 24);

// The icon drawn once in `color`, for painters that lay pixmaps out themselves.
QPixmap iconPixmap(Icon kind, int size, const QColor &color, qreal devicePixelRatio = 1.0);

// The icon that the tab definitions name ("point_of_sale", "calendar_month", ...); nothing for a
// name that no icon has.
std::optional<Icon> iconNamed(QStringView name);

} // namespace Core::Ui
