#pragma once

#include "core/session/businesssession.h"
#include "core/ui/app/appcontext.h"
#include "sale/shifts/shiftbook.h"
#include "sale/ui/shifts/shiftservices.h"

#include <QWidget>

namespace Sale::Ui {

class ShiftScreen;

// The home shell's "Caja" tab: the cash shifts, and for managers and the master account a second
// tab with the business expenses.
class RegisterTab final : public QWidget
{
    Q_OBJECT
public:
    RegisterTab(ShiftBook book, Core::SharedBusinessSession session, ShiftServices services,
                QWidget *parent = nullptr);

    ShiftScreen *shiftScreen() const { return m_shifts; }

private:
    ShiftScreen *m_shifts = nullptr;
};

// The factory the home shell calls for its "Caja" tab.
Core::Ui::TabScreenFactory registerTabFactory(Core::Ui::AppContext &app, ShiftServices services);

} // namespace Sale::Ui
