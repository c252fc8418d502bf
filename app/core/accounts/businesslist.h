#pragma once

#include "core/json/row.h"

#include <QString>

// The rules of "Mis negocios": which of the user's businesses lead where, and what creating one
// sends.
namespace Core {

// The business row's `rol` is "admin" (the master account of that business).
bool ownsBusiness(const Json &businessRow);

// The rows the user owns, and the rows the user manages or owns, in the order given.
Json ownedBusinesses(const Json &rows);
Json managedBusinesses(const Json &rows);

// The parameters of the backend function that creates a business from a business type.
Json createBusinessParams(const QString &name, const QString &typeCode);

} // namespace Core
