/*
 * Narrows a business's register rows to the usable ones and builds a session from the one that is
 * left or picked. The picker's labels and the final lookup both use the filtered list, so a chosen
 * index refers to that list and not to the incoming array.
 */
#include "core/session/registerchoice.h"

#include "core/errors/failures.h"

namespace Core {

using namespace Qt::StringLiterals;

QString registersCacheKey(const QString &tenantId)
{
    return u"cajas:"_s + tenantId;
}

QString registerOptionLabel(const Json &registerRow)
{
    QString branchName;
    if (registerRow.is_object()) {
        const auto branch = registerRow.find("sucursales");
        if (branch != registerRow.end())
            branchName = text(*branch, "nombre");
    }
    return text(registerRow, "nombre") + u" · "_s + branchName;
}

static SharedBusinessSession sessionFor(Json businessRow, const Json &registerRow)
{
    // Left unset, rather than an empty text, when has() finds no id in the row.
    std::optional<QString> registerId;
    if (has(registerRow, "id"))
        registerId = text(registerRow, "id");
    return std::make_shared<BusinessSession>(
        std::move(businessRow), text(registerRow, "sucursal_id"), std::move(registerId));
}

QCoro::Task<SharedBusinessSession> chooseRegister(Json businessRow, Json registers,
                                                  RegisterChooser chooser)
{
    // The read asks for active registers only; a kept copy of an older read may still carry one
    // that was switched off since.
    QList<Json> active;
    if (registers.is_array()) {
        for (const Json &row : registers) {
            // Only an explicit false drops a row; one whose activo is missing or null stays.
            const bool switchedOff =
                row.is_object() && row.contains("activo") && row["activo"] == false;
            if (row.is_object() && !switchedOff)
                active.append(row);
        }
    }
    // Input that is not an array ends here too; the exception surfaces when the caller awaits the
    // task.
    if (active.isEmpty())
        throw PlainMessage(u"El negocio no tiene cajas activas."_s);
    if (active.size() == 1)
        co_return sessionFor(std::move(businessRow), active.first());

    QStringList options;
    for (const Json &row : active)
        options.append(registerOptionLabel(row));
    auto asking = chooser(u"¿Qué caja es este equipo?"_s, options);
    const std::optional<int> chosen = co_await asking;
    // An index out of range counts as a dismissal: with three rows, 3 or -1 yields a null session.
    if (!chosen || *chosen < 0 || *chosen >= active.size())
        co_return SharedBusinessSession{};
    co_return sessionFor(std::move(businessRow), active.at(*chosen));
}

} // namespace Core
