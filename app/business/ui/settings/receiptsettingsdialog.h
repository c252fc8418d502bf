#pragma once

#include "core/json/row.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace Business::Ui {

// "Ticket del negocio": the receipt's texts, roll width, letter size and printed data, beside a
// live preview of a sample receipt. Yields the new `ticket` (nine keys) on "Guardar", nothing on
// "Cancelar" or when dismissed. Stores nothing itself.
QCoro::Task<std::optional<Core::Json>>
showReceiptSettingsDialog(QWidget *context, QString businessName, Core::Json storedTicket);

} // namespace Business::Ui
