#pragma once

#include "core/json/row.h"

#include <QMap>
#include <QString>

namespace Core {

// Item id -> name, or item id -> file name.
using IdTextMap = QMap<QString, QString>;

// Each row's `id` to its `nombre` (the empty text when absent, the text form of another value).
IdTextMap rowsToIdNameMap(const Json &rows);

} // namespace Core
