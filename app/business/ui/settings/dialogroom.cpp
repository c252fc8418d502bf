#include "business/ui/settings/dialogroom.h"

#include <QWidget>

#include <algorithm>

namespace Business::Ui {

namespace {

// Around a dialog's content: the dimmed area's margins and the panel's, 24 on each side.
constexpr int kAroundContent = 4 * 24;
// A dialog's title and its row of buttons, with the spacing between them and the middle.
constexpr int kTitleAndButtons = 124;
constexpr int kNarrowest = 260;
constexpr int kLowest = 160;

} // namespace

int dialogContentWidth(const QWidget *context, int preferred)
{
    if (!context || !context->window())
        return preferred;
    const int room = context->window()->width() - kAroundContent - 8;
    return std::clamp(room, std::min(kNarrowest, preferred), preferred);
}

int dialogBodyHeight(const QWidget *context, int cap)
{
    if (!context || !context->window())
        return cap;
    const int room = context->window()->height() - kAroundContent - kTitleAndButtons;
    return std::clamp(room, std::min(kLowest, cap), cap);
}

} // namespace Business::Ui
