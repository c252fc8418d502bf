#pragma once

#include <QCoroTask>

class QDialog;

namespace Core::Ui {

// Opens one of the system's own dialogs (print, folder choice) window-modal and yields its result
// code once it has closed. The dialog is never deleted on close: it stays readable after the await
// and its caller deletes it. A dialog destroyed while open (its window went) yields Rejected, so
// the awaiting flow always goes on.
QCoro::Task<int> openSystemDialog(QDialog *dialog);

} // namespace Core::Ui
