#pragma once

#include "core/json/row.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Business {

// The business types offered by "Cambiar giro": names in the order read, each with its code (a
// later row with a name already seen replaces the code of the earlier one), and the name whose code
// is the business's current type (empty when none is).
struct BusinessTypeChoices
{
    QList<std::pair<QString, QString>> namesAndCodes;
    QString currentName;
};
BusinessTypeChoices businessTypeChoices(const Core::Json &typeRows, const QString &currentType);

// The code to change to after the user chose `chosenName`: nothing when the name has no code or the
// code is the current type (nothing is asked then, nothing sent).
std::optional<QString> businessTypeToChange(const BusinessTypeChoices &choices,
                                            const QString &chosenName, const QString &currentType);

// The confirmation asked before the change.
QString businessTypeChangeQuestion(const QString &chosenName);

// The two lines of an audit entry of the settings screen: table · operation · the entry's name (or
// its state, or nothing), and its moment in local time as "dd/MM HH:mm".
QString auditFirstLine(const Core::Json &entry);
QString auditSecondLine(const Core::Json &entry);

// The e-mail typed to delete the business is the signed-in user's, letter case and blanks around it
// aside. No signed-in e-mail never matches.
bool deletionEmailMatches(const QString &typed, const std::optional<QString> &signedInEmail);

} // namespace Business
