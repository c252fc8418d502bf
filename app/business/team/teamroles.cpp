/*
 * Maps role keys to the labels shown for them, and back, from a single table. The order of its
 * rows decides the order of both lists built from it.
 */
#include "business/team/teamroles.h"

using namespace Qt::StringLiterals;

namespace Business {

namespace {

const QList<std::pair<QString, QString>> &roleTable()
{
    static const QList<std::pair<QString, QString>> table{
        {u"admin"_s, u"Correo maestro"_s},
        {u"gerente"_s, u"Gerente"_s},
        {u"cajero"_s, u"Caja"_s},
        {u"proveedor_servicio"_s, u"Proveedor de servicio"_s},
    };
    return table;
}

} // namespace

QStringList roleKeys()
{
    QStringList keys;
    for (const auto &[key, label] : roleTable())
        keys << key;
    return keys;
}

QString roleLabel(const QString &key)
{
    for (const auto &[k, label] : roleTable()) {
        if (k == key)
            return label;
    }
    return key;
}

QList<std::pair<QString, QString>> createAccountRoles()
{
    QList<std::pair<QString, QString>> roles;
    // Skips the first row, so `admin` must stay first to be left out. The pairs are turned round
    // here: label first, then key.
    for (const auto &[key, label] : roleTable().mid(1))
        roles.append({label, key});
    return roles;
}

// An unknown label gives `cajero`, and so does "Correo maestro", because createAccountRoles does
// not contain it.
QString createdAccountRole(const QString &label)
{
    for (const auto &[l, key] : createAccountRoles()) {
        if (l == label)
            return key;
    }
    return u"cajero"_s;
}

} // namespace Business
