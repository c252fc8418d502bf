#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Business {

// The four role keys of a membership, in the order the role lists show them.
QStringList roleKeys();

// The label under which the user sees a role ("Correo maestro", "Gerente", "Caja", "Proveedor de
// servicio"); any other key is returned as it is.
QString roleLabel(const QString &key);

// The roles a new account may be created with (never the master account), label -> key, in order.
QList<std::pair<QString, QString>> createAccountRoles();
// The key of a label of createAccountRoles(); "cajero" for any other text.
QString createdAccountRole(const QString &label);

} // namespace Business
