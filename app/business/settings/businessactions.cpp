/*
 * Turns rows read from the backend into the texts and decisions of the settings screen, without
 * sending anything itself. The choices built from the type rows are handed back together with the
 * user's pick to decide whether a change is due. The audit lines and the e-mail check stand apart
 * from them, and no state is kept between calls.
 */
#include "business/settings/businessactions.h"

#include "core/format/dates.h"

using namespace Qt::StringLiterals;

namespace Business {

BusinessTypeChoices businessTypeChoices(const Core::Json &typeRows, const QString &currentType)
{
    BusinessTypeChoices choices;
    if (!typeRows.is_array())
        return choices;
    for (const Core::Json &row : typeRows) {
        const std::optional<QString> name = Core::maybeText(row, "nombre");
        const std::optional<QString> code = Core::maybeText(row, "codigo");
        if (!name || !code)
            continue;
        // Replacing in place keeps each name once: rows (Spa, a), (Bar, b), (Spa, c) give Spa with
        // c, then Bar with b. If the current type is a, no name is marked as current.
        auto known = std::find_if(choices.namesAndCodes.begin(), choices.namesAndCodes.end(),
                                  [&](const auto &entry) { return entry.first == *name; });
        if (known != choices.namesAndCodes.end())
            known->second = *code;
        else
            choices.namesAndCodes.append({*name, *code});
    }
    for (const auto &[name, code] : choices.namesAndCodes) {
        if (code == currentType) {
            choices.currentName = name;
            break;
        }
    }
    return choices;
}

std::optional<QString> businessTypeToChange(const BusinessTypeChoices &choices,
                                            const QString &chosenName, const QString &currentType)
{
    for (const auto &[name, code] : choices.namesAndCodes) {
        if (name != chosenName)
            continue;
        if (code == currentType)
            return std::nullopt;
        return code;
    }
    return std::nullopt;
}

QString businessTypeChangeQuestion(const QString &chosenName)
{
    return u"Se activarán los módulos de \""_s + chosenName +
           u"\". Tus productos, servicios y ventas se conservan. ¿Continuar?"_s;
}

QString auditFirstLine(const Core::Json &entry)
{
    QString subject;
    // A key can only be looked up in an object, so the entry and its "datos" are both checked
    // first; without a subject the line ends after the second separator.
    if (entry.is_object()) {
        const auto data = entry.find("datos");
        if (data != entry.end() && data->is_object()) {
            if (Core::has(*data, "nombre"))
                subject = Core::text(*data, "nombre");
            else if (Core::has(*data, "estado"))
                subject = Core::text(*data, "estado");
        }
    }
    return Core::text(entry, "tabla") + u" · "_s + Core::text(entry, "operacion") + u" · "_s +
           subject;
}

QString auditSecondLine(const Core::Json &entry)
{
    const QDateTime when = Core::parseTimestamp(Core::text(entry, "creado_en"));
    return Core::formatDate(when.toLocalTime(), u"dd/MM HH:mm");
}

bool deletionEmailMatches(const QString &typed, const std::optional<QString> &signedInEmail)
{
    // Without this check a blank field would match a blank signed-in e-mail.
    if (!signedInEmail || signedInEmail->trimmed().isEmpty())
        return false;
    return typed.trimmed().toLower() == signedInEmail->trimmed().toLower();
}

} // namespace Business
