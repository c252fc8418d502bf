#pragma once

#include "core/json/row.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace Core::Ui {

// What the account screens share over a run: the address waiting for the offer to remember it, and
// the builders of the pages other modules lend the businesses screen (its services are made of
// them when it is built). A builder left empty leaves its place empty.
struct AccountsContext
{
    // Set by a password sign-in, cleared by its failure, consumed by the businesses screen's offer.
    std::optional<QString> pendingEmailToRemember;

    // The balance overview of all the user's businesses; `identity` changes with their number.
    std::function<QWidget *(const Json &businesses, const QString &identity)> balancePanel;
    // The monthly net of the businesses the user manages (rows of role admin or gerente).
    std::function<QWidget *(const Json &managed, const QString &identity)> monthlyNetPanel;
    // The service operator's console, as a full page.
    std::function<QWidget *()> operatorConsole;
    // The team members of the businesses the user owns (rows of role admin), as a full page.
    std::function<QWidget *(const Json &owned)> usersAndPermissions;
};

} // namespace Core::Ui
