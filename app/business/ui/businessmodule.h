#pragma once

namespace Core::Ui {
struct AppContext;
}

namespace Business::Ui {

// The business administration's part of the program: its tabs ("Reportes" for managers, "Ajustes"
// for the master account), which show their empty state until their screens exist.
void registerBusinessModule(Core::Ui::AppContext &app);

} // namespace Business::Ui
