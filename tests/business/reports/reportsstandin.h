#pragma once

#include "standinworld.h"

#include <string>

namespace ReportSamples {

using TestSupport::kDemoBranch;
using TestSupport::kDemoTenant;
using TestSupport::TestDatabase;

// Three March days of the demo business: sales at 09:00 and 18:30 local time of each day, one of
// them cancelled, and a sale on the day before the period.
inline void seedSales(TestDatabase &db)
{
    db.exec(std::string(R"SQL(
DO $$
DECLARE
    d integer;
    v uuid;
    t timestamptz;
BEGIN
    FOR d IN 0..3 LOOP
        FOREACH t IN ARRAY ARRAY[('2026-02-28'::date + d + time '09:00') AT TIME ZONE 'America/Mexico_City',
                                 ('2026-02-28'::date + d + time '18:30') AT TIME ZONE 'America/Mexico_City'] LOOP
            v := gen_random_uuid();
            INSERT INTO public.ventas (id, tenant_id, sucursal_id, usuario_id, origen, creado_en, subtotal, descuento,
                                       total, pagado, estado)
            VALUES (v, ')SQL") +
            kDemoTenant + "', '" + kDemoBranch + R"SQL(',
                    (SELECT titular_id FROM public.tenants WHERE id = ')SQL" +
            kDemoTenant + R"SQL('), 'online', t,
                    100 + d * 10.25, 0, 100 + d * 10.25, 100 + d * 10.25,
                    CASE WHEN d = 2 AND extract(hour FROM t AT TIME ZONE 'America/Mexico_City') = 18 THEN 'cancelada'
                         ELSE 'completada' END);
            INSERT INTO public.venta_detalle (venta_id, tenant_id, orden, descripcion, cantidad, precio_unitario, importe)
            VALUES (v, ')SQL" +
            kDemoTenant + R"SQL(', 1, 'Refresco', 1, 100 + d * 10.25, 100 + d * 10.25);
            INSERT INTO public.venta_pagos (venta_id, tenant_id, orden, metodo, monto)
            VALUES (v, ')SQL" +
            kDemoTenant + R"SQL(', 1, 'efectivo', 100 + d * 10.25);
        END LOOP;
    END LOOP;
END
$$;)SQL");
}

} // namespace ReportSamples
