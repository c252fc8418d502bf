#pragma once

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Sale::Ui {

// Where a finished sale is.
enum class SaleSaved {
    Registered,   // the backend has it
    Queued,       // in the offline queue on disk
    OnlyInMemory, // queued, but the device could not write it: it is lost if the program closes
                  // first
};

// "Venta registrada" / "Venta guardada sin conexión" with the change; yields true for "Imprimir
// ticket" (offered only when `canPrint`), false for "Listo" or Enter, nothing when dismissed.
QCoro::Task<std::optional<bool>> showSaleDoneDialog(QWidget *context, SaleSaved saved,
                                                    double change, bool canPrint = true);

} // namespace Sale::Ui
