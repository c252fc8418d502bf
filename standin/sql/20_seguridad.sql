-- Row-level security and table privileges.
--
-- Every table has RLS on. anon gets no table privilege at all; authenticated gets exactly the
-- privileges below and sees rows only through the policies, which compare the row's tenant with
-- the caller's role there. service_role passes RLS and gets everything.
-- Row filters (USING) test the tenant against the caller's set of businesses
-- (privado.mis_tenants / mis_tenants_con_rol, 19_acceso.sql), worked out once per query; the
-- checks on written rows (WITH CHECK) ask privado.mi_rol for the new row's tenant.
--   M = any member of the business, G = admin or gerente, A = admin (operators count as admin).

DO $$
DECLARE
    t record;
BEGIN
    FOR t IN SELECT n.nspname, c.relname
               FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE c.relkind IN ('r', 'p') AND n.nspname IN ('public', 'privado')
    LOOP
        EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', t.nspname, t.relname);
    END LOOP;
END
$$;

REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC, anon, authenticated;
REVOKE ALL ON ALL TABLES IN SCHEMA privado FROM PUBLIC, anon, authenticated, service_role;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM PUBLIC, anon, authenticated;
GRANT ALL ON ALL TABLES IN SCHEMA public TO service_role;
GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO service_role;

-- ---------------------------------------------------------------------------------------------
-- Core

GRANT SELECT, UPDATE (configuracion) ON public.tenants TO authenticated;
CREATE POLICY tenants_leer ON public.tenants FOR SELECT TO authenticated
    USING (id IN (SELECT privado.mis_tenants()));
CREATE POLICY tenants_cambiar ON public.tenants FOR UPDATE TO authenticated
    USING (id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin', 'gerente'])))
    WITH CHECK (privado.mi_rol(id) IN ('admin', 'gerente'));

GRANT SELECT ON public.giros TO authenticated;
CREATE POLICY giros_leer ON public.giros FOR SELECT TO authenticated USING (true);

GRANT SELECT ON public.sucursales, public.cajas TO authenticated;
CREATE POLICY sucursales_leer ON public.sucursales FOR SELECT TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants()));
CREATE POLICY cajas_leer ON public.cajas FOR SELECT TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants()));

GRANT SELECT, UPDATE (rol), DELETE ON public.tenant_usuarios TO authenticated;
CREATE POLICY tenant_usuarios_leer ON public.tenant_usuarios FOR SELECT TO authenticated
    USING (usuario_id = (SELECT auth.uid())
           OR tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin'])));
CREATE POLICY tenant_usuarios_cambiar ON public.tenant_usuarios FOR UPDATE TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin'])))
    WITH CHECK (privado.mi_rol(tenant_id) = 'admin');
CREATE POLICY tenant_usuarios_quitar ON public.tenant_usuarios FOR DELETE TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin'])));

GRANT SELECT ON public.auditoria TO authenticated;
CREATE POLICY auditoria_leer ON public.auditoria FOR SELECT TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin'])));

-- ---------------------------------------------------------------------------------------------
-- Tables every member reads and managers write: one policy per command

DO $$
DECLARE
    -- table, commands written by G
    t record;
BEGIN
    FOR t IN SELECT * FROM (VALUES
            ('productos',              ARRAY['INSERT', 'UPDATE', 'DELETE']),
            ('servicios',              ARRAY['INSERT', 'UPDATE']),
            ('membresias',             ARRAY['INSERT', 'UPDATE']),
            ('categorias',             ARRAY['INSERT', 'UPDATE']),
            ('promociones',            ARRAY['INSERT', 'UPDATE', 'DELETE']),
            ('recursos',               ARRAY['INSERT', 'UPDATE']),
            ('disponibilidad_recurso', ARRAY['INSERT', 'DELETE']),
            ('cotizaciones',           ARRAY['UPDATE', 'DELETE']),
            -- read-only for clients: written by functions
            ('inventario',             ARRAY[]::text[]),
            ('catalogo_borrados',      ARRAY[]::text[]),
            ('movimientos_inventario', ARRAY[]::text[]),
            ('cliente_membresias',     ARRAY[]::text[]),
            ('turnos',                 ARRAY[]::text[]),
            ('ventas',                 ARRAY[]::text[]),
            ('venta_detalle',          ARRAY[]::text[]),
            ('venta_pagos',            ARRAY[]::text[]),
            ('cotizacion_detalle',     ARRAY[]::text[])
        ) AS x(tabla, escrituras)
    LOOP
        EXECUTE format('CREATE POLICY %I ON public.%I FOR SELECT TO authenticated USING (tenant_id IN (SELECT privado.mis_tenants()))',
                       t.tabla || '_leer', t.tabla);
        IF 'INSERT' = ANY (t.escrituras) THEN
            EXECUTE format('CREATE POLICY %I ON public.%I FOR INSERT TO authenticated WITH CHECK (privado.mi_rol(tenant_id) IN (''admin'', ''gerente''))',
                           t.tabla || '_alta', t.tabla);
        END IF;
        IF 'UPDATE' = ANY (t.escrituras) THEN
            EXECUTE format('CREATE POLICY %I ON public.%I FOR UPDATE TO authenticated USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY[''admin'', ''gerente'']))) WITH CHECK (privado.mi_rol(tenant_id) IN (''admin'', ''gerente''))',
                           t.tabla || '_cambio', t.tabla);
        END IF;
        IF 'DELETE' = ANY (t.escrituras) THEN
            EXECUTE format('CREATE POLICY %I ON public.%I FOR DELETE TO authenticated USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY[''admin'', ''gerente''])))',
                           t.tabla || '_baja', t.tabla);
        END IF;
    END LOOP;
END
$$;

GRANT SELECT, INSERT, UPDATE, DELETE ON public.productos, public.promociones TO authenticated;
GRANT SELECT, INSERT, UPDATE ON public.servicios, public.membresias, public.categorias TO authenticated;
GRANT SELECT, INSERT, UPDATE (nombre, activo) ON public.recursos TO authenticated;
GRANT SELECT, INSERT, DELETE ON public.disponibilidad_recurso TO authenticated;
GRANT SELECT, UPDATE (dias_vigencia), DELETE ON public.cotizaciones TO authenticated;
GRANT SELECT ON public.inventario, public.catalogo_borrados, public.movimientos_inventario,
                public.cliente_membresias, public.turnos, public.ventas, public.venta_detalle,
                public.venta_pagos, public.cotizacion_detalle TO authenticated;

-- ---------------------------------------------------------------------------------------------
-- Tables every member writes

GRANT SELECT, INSERT (tenant_id, nombre, telefono, email, limite_credito),
              UPDATE (tenant_id, nombre, telefono, email, limite_credito) ON public.clientes TO authenticated;
CREATE POLICY clientes_leer ON public.clientes FOR SELECT TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants()));
CREATE POLICY clientes_alta ON public.clientes FOR INSERT TO authenticated
    WITH CHECK (privado.mi_rol(tenant_id) IS NOT NULL);
CREATE POLICY clientes_cambio ON public.clientes FOR UPDATE TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants()))
    WITH CHECK (privado.mi_rol(tenant_id) IS NOT NULL);

GRANT SELECT, INSERT, UPDATE (recurso_id, fecha_inicio, fecha_fin, estado) ON public.citas TO authenticated;
CREATE POLICY citas_leer ON public.citas FOR SELECT TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants()));
CREATE POLICY citas_alta ON public.citas FOR INSERT TO authenticated
    WITH CHECK (privado.mi_rol(tenant_id) IS NOT NULL);
CREATE POLICY citas_cambio ON public.citas FOR UPDATE TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants()))
    WITH CHECK (privado.mi_rol(tenant_id) IS NOT NULL);

-- ---------------------------------------------------------------------------------------------
-- Money of the business: managers only

GRANT SELECT, INSERT (tenant_id, concepto, monto) ON public.gastos_mensuales TO authenticated;
CREATE POLICY gastos_mensuales_leer ON public.gastos_mensuales FOR SELECT TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin', 'gerente'])));
CREATE POLICY gastos_mensuales_alta ON public.gastos_mensuales FOR INSERT TO authenticated
    WITH CHECK (privado.mi_rol(tenant_id) IN ('admin', 'gerente'));

GRANT SELECT, INSERT, DELETE ON public.gastos_dia, public.compras_insumos TO authenticated;
CREATE POLICY gastos_dia_leer ON public.gastos_dia FOR SELECT TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin', 'gerente'])));
CREATE POLICY gastos_dia_alta ON public.gastos_dia FOR INSERT TO authenticated
    WITH CHECK (privado.mi_rol(tenant_id) IN ('admin', 'gerente'));
CREATE POLICY gastos_dia_baja ON public.gastos_dia FOR DELETE TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin', 'gerente'])));
CREATE POLICY compras_insumos_leer ON public.compras_insumos FOR SELECT TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin', 'gerente'])));
CREATE POLICY compras_insumos_alta ON public.compras_insumos FOR INSERT TO authenticated
    WITH CHECK (privado.mi_rol(tenant_id) IN ('admin', 'gerente'));
CREATE POLICY compras_insumos_baja ON public.compras_insumos FOR DELETE TO authenticated
    USING (tenant_id IN (SELECT privado.mis_tenants_con_rol(ARRAY['admin', 'gerente'])));

-- ---------------------------------------------------------------------------------------------
-- Storage: objects live under "<tenant_id>/"; any member of that business (or an operator).

GRANT SELECT ON storage.buckets TO authenticated, service_role;
GRANT SELECT, INSERT, UPDATE, DELETE ON storage.objects TO authenticated;
GRANT ALL ON storage.objects, storage.buckets TO service_role;
CREATE POLICY buckets_leer ON storage.buckets FOR SELECT TO authenticated USING (true);
