#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/session/hometabs.h"

#include "fakeclock.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>

namespace SessionTests {

// A business row as `mis_negocios` returns it, with the given role and configuration (none:
// absent).
inline Core::Json businessRow(const char *role, const char *configurationJson = nullptr)
{
    Core::Json row = {{"tenant_id", "t-1"}, {"nombre", "Abarrotes Lupita"}, {"rol", role}};
    if (configurationJson)
        row["configuracion"] = Core::Json::parse(configurationJson);
    return row;
}

inline std::shared_ptr<Core::BusinessSession> sessionOf(Core::Json row)
{
    return std::make_shared<Core::BusinessSession>(std::move(row), QStringLiteral("s-1"),
                                                   QStringLiteral("c-1"));
}

// The home tabs as the program's modules declare them (who sees each, where it goes), given out of
// order as modules registering one after the other give them.
inline QList<Core::HomeTabDefinition> tabsLikeTheProgram()
{
    using Core::TabRole;
    const auto tab = [](const char16_t *key, const char16_t *label, const char16_t *icon) {
        return Core::HomeTab{QString::fromUtf16(key), QString::fromUtf16(label),
                             QString::fromUtf16(icon)};
    };
    return {
        {tab(u"catalog", u"Catálogo", u"inventory_2"), 30},
        {tab(u"equipment", u"Inventario", u"chair"), 40, TabRole::ManagerOrAdmin},
        {tab(u"agenda", u"Agenda", u"calendar_month"), 20, TabRole::Everyone,
         QStringLiteral("agenda")},
        {tab(u"customers", u"Clientes", u"people"), 50},
        {tab(u"quotations", u"Cotizaciones", u"request_quote"), 80},
        {tab(u"reports", u"Reportes", u"insights"), 70, TabRole::ManagerOrAdmin},
        {tab(u"settings", u"Ajustes", u"settings"), 90, TabRole::MasterAccount},
        {tab(u"sale", u"Vender", u"point_of_sale"), 10},
        {tab(u"register", u"Caja", u"account_balance_wallet"), 60},
    };
}

} // namespace SessionTests
