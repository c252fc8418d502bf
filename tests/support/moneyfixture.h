#pragma once

// Businesses and money for the money panels' tests against the stand-in: another business in which
// the demo account has a role (or none), and sales and expenses of a business at given days.

#include "standinworld.h"
#include "testdatabase.h"

#include <string>

namespace TestSupport {

// A second business "Papelería Central" with its branch and register.
inline const char *const kOtherTenant = "d0000000-0000-4000-8000-0000000000a2";
inline const char *const kOtherBranch = "d0000000-0000-4000-8000-0000000000b2";

// The business, owned by a new account (`owner`, password kDemoMemberPassword); the demo account
// joins it with `demoRole` unless that is empty.
inline void addOtherBusiness(TestDatabase &db, const std::string &demoRole,
                             const std::string &owner = "dueno.papeleria@vendalia.local")
{
    const std::string t = kOtherTenant;
    db.exec("INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at) VALUES "
            "('e0000000-0000-4000-8000-0000000000f1', '" +
            owner + "', crypt('" + kDemoMemberPassword +
            "', gen_salt('bf', 4)), now());"
            "INSERT INTO public.tenants (id, nombre, giro_negocio, titular_id) VALUES ('" +
            t +
            "', 'Papelería Central', 'papeleria', 'e0000000-0000-4000-8000-0000000000f1');"
            "INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular) VALUES ('" +
            t +
            "', 'e0000000-0000-4000-8000-0000000000f1', 'admin', true);"
            "INSERT INTO public.sucursales (id, tenant_id, nombre) VALUES ('" +
            std::string(kOtherBranch) + "', '" + t + "', 'Principal');");
    if (!demoRole.empty())
        db.exec("INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol) VALUES ('" + t +
                "', 'd0000000-0000-4000-8000-000000000001', '" + demoRole + "')");
}

// `count` completed sales of `total` each in `tenant` (at `branch`), `daysAgo` days before now,
// sold by the business's owner.
inline void addSales(TestDatabase &db, const std::string &tenant, const std::string &branch,
                     int count, double total, int daysAgo = 0)
{
    db.exec("INSERT INTO public.ventas (id, tenant_id, sucursal_id, usuario_id, origen, creado_en, "
            "subtotal, descuento, total, pagado) "
            "SELECT gen_random_uuid(), '" +
            tenant + "', '" + branch + "', (SELECT titular_id FROM public.tenants WHERE id = '" +
            tenant + "'), 'online', now() - interval '" + std::to_string(daysAgo) +
            " days' - k * interval '1 minute', " + std::to_string(total) + ", 0, " +
            std::to_string(total) + ", " + std::to_string(total) + " FROM generate_series(1, " +
            std::to_string(count) + ") AS k");
}

// A day expense of `amount` in `tenant`, `daysAgo` days before now.
inline void addDayExpense(TestDatabase &db, const std::string &tenant, double amount,
                          int daysAgo = 0)
{
    db.exec("INSERT INTO public.gastos_dia (tenant_id, nombre, monto, creado_en) VALUES ('" +
            tenant + "', 'Gasto', " + std::to_string(amount) + ", now() - interval '" +
            std::to_string(daysAgo) + " days')");
}

} // namespace TestSupport
