/*
 * Adds the isStillShown() check to the guard's own current().
 */
#include "core/ui/kit/frame/screenguard.h"

#include "core/ui/kit/frame/notices.h"

namespace Core::Ui {

bool ScreenGuard::shown() const
{
    return current() && isStillShown(m_screen);
}

} // namespace Core::Ui
