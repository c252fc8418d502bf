#pragma once

namespace Core::Ui {
struct AppContext;
}

namespace Business::Ui {

// The business administration's part of the program: its tabs ("Reportes" for managers, "Ajustes"
// for the master account), which show their empty state until their screens exist; the business
// expenses it lends the register tab, and the team screen, the operator console and the money
// panels it lends the businesses screen.
void registerBusinessModule(Core::Ui::AppContext &app);

} // namespace Business::Ui
