#pragma once

#include "core/json/row.h"

#include <QString>

#include <memory>
#include <optional>
#include <string_view>

namespace Core {

// The business, branch and register a home shell works for. Created once per opening of a business
// and shared (std::shared_ptr) by the shell and every tab: after a confirmed save of the
// configuration the row's `configuracion` is replaced here, and every holder reads the new document
// from then on. Not copyable, so no screen can end up with a stale private copy.
class BusinessSession
{
public:
    BusinessSession(Json businessRow, QString branchId, std::optional<QString> registerId);
    BusinessSession(const BusinessSession &) = delete;
    BusinessSession &operator=(const BusinessSession &) = delete;

    // The business as the backend returned it (a `mis_negocios` row or the operator console's row).
    const Json &businessRow() const { return m_row; }
    // `sucursal_id` of the chosen register.
    const QString &branchId() const { return m_branchId; }
    // `id` of the chosen register.
    const std::optional<QString> &registerId() const { return m_registerId; }

    // Puts `document` into the business row as its `configuracion`. Only after the backend
    // confirmed the write of that document; a document that is not a JSON object is ignored.
    void replaceConfiguration(Json document);

private:
    Json m_row;
    QString m_branchId;
    std::optional<QString> m_registerId;
};

using SharedBusinessSession = std::shared_ptr<BusinessSession>;

// Reads of the session. They change nothing and never fail, whatever the row holds.

// The row's `tenant_id` (the business id).
QString tenantId(const BusinessSession &session);
// The row's `nombre`.
QString businessName(const BusinessSession &session);
// The signed-in user's role in the business: the row's `rol` ("admin", "gerente", "cajero",
// "proveedor_servicio").
QString businessRole(const BusinessSession &session);
// The role is "admin" or "gerente".
bool isManagerOrAdmin(const BusinessSession &session);
bool isManagerOrAdminRole(const QString &role);
// The role is "admin" (the master account).
bool isMasterAccount(const BusinessSession &session);
// A copy of the row's `configuracion`; an empty object when it is absent or not an object. Edit the
// copy, never the session's document.
Json businessConfiguration(const BusinessSession &session);
// Only the boolean true under `modulos` counts: an absent document, a `modulos` that is not an
// object, an absent key, the text "true" or any other value is off. Keys: "menu", "inventario",
// "venta_rapida", "agenda", "membresias".
bool isModuleOn(const BusinessSession &session, std::string_view moduleKey);
// Off only when `promociones` is the boolean false.
bool promotionsEnabled(const BusinessSession &session);
// The row's `modelo_negocio`; "producto" when it is absent or not a text.
QString businessModel(const BusinessSession &session);
// The row's `giro_negocio` is exactly "abarrotes".
bool isGroceryBusiness(const BusinessSession &session);

// The document's `bloqueo_inactividad_min` cut to whole minutes toward zero and kept within 5..30,
// or nothing when the key is absent or not a number (the lock then keeps its current time-out).
std::optional<int> inactivityLockMinutes(const BusinessSession &session);

// A copy of the session's document with every entry of `changes` put into it (an entry such as
// `cobro` is replaced whole; every other key, known or not, stays). What a save of payment methods
// writes, and what replaces the session's document once the write succeeded.
Json configurationWithChanges(const BusinessSession &session, const Json &changes);

} // namespace Core
