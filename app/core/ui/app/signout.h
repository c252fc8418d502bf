#pragma once

#include <QCoroTask>

namespace Core::Ui {

struct AppContext;

// Signs the user out on this device only, as asked by the user ("Salir", "Cambiar de usuario").
// What follows (flag, lock, kept copies, back to the first page) is the start-up's listener's job.
// Never throws: the local session is dropped even when the backend can't be reached.
QCoro::Task<> signOut(AppContext &app);

} // namespace Core::Ui
