#pragma once

#include "core/json/row.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class QWidget;

namespace Catalog::Ui {

// "Nueva promoción": "En blanco" (an empty map) or a copy of one of the business type's starters;
// nothing when dismissed.
QCoro::Task<std::optional<Core::Json>> pickPromotionTemplate(QWidget *context,
                                                             std::vector<Core::Json> templates);

} // namespace Catalog::Ui
