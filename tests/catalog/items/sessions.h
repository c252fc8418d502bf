#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <memory>

namespace CatalogTest {

inline const char *branchA = "0b000000-0000-4000-8000-000000000001";
inline const char *tenantA = "0a000000-0000-4000-8000-000000000001";

// A business row of `giro` with the given modules on (a JSON object of module -> bool) and `extra`
// configuration entries.
inline Core::SharedBusinessSession session(const char *giro, Core::Json modules,
                                           const char *model = nullptr,
                                           Core::Json extra = Core::Json::object(),
                                           const char *role = "admin")
{
    Core::Json configuration = extra;
    configuration["modulos"] = std::move(modules);
    Core::Json row = {{"tenant_id", tenantA},
                      {"nombre", "Negocio"},
                      {"rol", role},
                      {"giro_negocio", giro},
                      {"configuracion", configuration}};
    if (model)
        row["modelo_negocio"] = model;
    return std::make_shared<Core::BusinessSession>(row, QString::fromLatin1(branchA), std::nullopt);
}

} // namespace CatalogTest
