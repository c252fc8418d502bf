/*
 * Keeps one business row in memory and answers questions about role, modules and settings by
 * reading it again on each call. Configuration reads go through configurationOf(), which yields
 * nothing for a missing or malformed document, so each reader applies its own default.
 * configurationWithChanges() builds a document to save without touching the session;
 * replaceConfiguration() is the one function here that changes it.
 */
#include "core/session/businesssession.h"

#include "core/wire.h"

#include <algorithm>
#include <cmath>

namespace Core {

using namespace Qt::StringLiterals;

BusinessSession::BusinessSession(Json businessRow, QString branchId,
                                 std::optional<QString> registerId)
    : m_row(std::move(businessRow)), m_branchId(std::move(branchId)),
      m_registerId(std::move(registerId))
{
}

void BusinessSession::replaceConfiguration(Json document)
{
    if (!document.is_object())
        return;
    // A row that is not an object cannot take a key, so it gives way to an empty object first.
    if (!m_row.is_object())
        m_row = Json::object();
    m_row["configuracion"] = std::move(document);
}

QString tenantId(const BusinessSession &session)
{
    return text(session.businessRow(), "tenant_id");
}

QString businessName(const BusinessSession &session)
{
    return text(session.businessRow(), "nombre");
}

QString businessRole(const BusinessSession &session)
{
    return text(session.businessRow(), "rol");
}

bool isManagerOrAdmin(const BusinessSession &session)
{
    return isManagerOrAdminRole(businessRole(session));
}

// The match is exact and case-sensitive: "Admin" or an empty role is neither.
bool isManagerOrAdminRole(const QString &role)
{
    return role == QLatin1StringView(Wire::roleAdmin) ||
           role == QLatin1StringView(Wire::roleManager);
}

bool isMasterAccount(const BusinessSession &session)
{
    return businessRole(session) == QLatin1StringView(Wire::roleAdmin);
}

// The pointer leads into the session's own row, so use it at once and do not keep it across
// replaceConfiguration().
static const Json *configurationOf(const BusinessSession &session)
{
    const Json &row = session.businessRow();
    if (!row.is_object())
        return nullptr;
    const auto it = row.find("configuracion");
    if (it == row.end() || !it->is_object())
        return nullptr;
    return &*it;
}

Json businessConfiguration(const BusinessSession &session)
{
    const Json *document = configurationOf(session);
    return document ? *document : Json::object();
}

bool isModuleOn(const BusinessSession &session, std::string_view moduleKey)
{
    const Json *document = configurationOf(session);
    if (!document)
        return false;
    const auto modules = document->find("modulos");
    if (modules == document->end() || !modules->is_object())
        return false;
    const auto entry = modules->find(std::string(moduleKey));
    // The type test must come before get<bool>(), which throws on a text or a number.
    return entry != modules->end() && entry->is_boolean() && entry->get<bool>();
}

// The default is the opposite of isModuleOn(): a missing document or a non-boolean value leaves
// promotions on.
bool promotionsEnabled(const BusinessSession &session)
{
    const Json *document = configurationOf(session);
    if (!document)
        return true;
    const auto entry = document->find("promociones");
    return !(entry != document->end() && entry->is_boolean() && !entry->get<bool>());
}

QString businessModel(const BusinessSession &session)
{
    return maybeText(session.businessRow(), "modelo_negocio").value_or(u"producto"_s);
}

bool isGroceryBusiness(const BusinessSession &session)
{
    return maybeText(session.businessRow(), "giro_negocio") == u"abarrotes"_s;
}

std::optional<int> inactivityLockMinutes(const BusinessSession &session)
{
    const Json *document = configurationOf(session);
    if (!document)
        return std::nullopt;
    const std::optional<double> minutes = maybeNumber(*document, "bloqueo_inactividad_min");
    // NaN would pass through the clamp unchanged, and converting it to int is undefined.
    if (!minutes || std::isnan(*minutes))
        return std::nullopt;
    // 7.9 gives 7, 2 gives 5 and 45 gives 30. InactivityLock::setTimeoutMinutes() applies the same
    // range and rounding, so change both together.
    return int(std::trunc(std::clamp(*minutes, 5.0, 30.0)));
}

Json configurationWithChanges(const BusinessSession &session, const Json &changes)
{
    Json document = businessConfiguration(session);
    if (changes.is_object()) {
        // The merge is one level deep: a `modulos` holding one module replaces the whole earlier
        // `modulos`. A null value is stored as null and does not remove the key.
        for (const auto &[key, value] : changes.items())
            document[key] = value;
    }
    return document;
}

} // namespace Core
