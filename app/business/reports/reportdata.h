#pragma once

#include "core/json/row.h"

#include <QList>
#include <QString>

#include <optional>

namespace Business::Reports {

using Core::Json;

// A loaded report: the period's `reporte_ventas` document with the promotions under
// "promociones", the previous period's document, the detail document when the backend has one,
// and the low-stock inventory rows of the branch in the order received.
struct ReportData
{
    Json sales = Json::object();
    Json previous = Json::object();
    std::optional<Json> detail;
    QList<Json> lowStock;
};

// What an export writes besides the report: the business's name, the period's label and whether the
// business sells memberships.
struct ReportHeading
{
    QString businessName;
    QString periodLabel;
    bool memberships = false;
};

} // namespace Business::Reports
