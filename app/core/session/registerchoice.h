#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace Core {

// The cache key of a business's active registers: "cajas:" followed by the business id.
QString registersCacheKey(const QString &tenantId);

// A register as the picker lists it: its `nombre`, " · " and its branch's `nombre` (nothing after
// the separator when the branch row or its name is missing).
QString registerOptionLabel(const Json &registerRow);

// Asks which register this device is: shows a choice titled `title` with `options` in order and
// yields the chosen index, or nothing when it was dismissed (or the asking screen is gone).
// Supplied by the screen.
using RegisterChooser =
    std::function<QCoro::Task<std::optional<int>>(QString title, QStringList options)>;

// Picks the register of a business among its loaded active registers (rows of `cajas` with `id`,
// `nombre`, `sucursal_id` and `sucursales`, ordered by name) and builds the session: none fails
// with the plain message "El negocio no tiene cajas activas.", one is taken at once, several are
// offered through `chooser` titled "¿Qué caja es este equipo?". Yields nothing when the choice was
// dismissed.
QCoro::Task<SharedBusinessSession> chooseRegister(Json businessRow, Json registers,
                                                  RegisterChooser chooser);

} // namespace Core
