-- Functions of the service operator's console: every business with its figures, one business
-- opened as its master account, and the operator's switch (active, plan). Each refuses anyone who
-- is not in privado.operadores_saas.

-- Refuses unless the caller is a service operator; returns the caller.
CREATE FUNCTION privado.exigir_operador() RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_uid uuid := privado.exigir_sesion();
BEGIN
    IF NOT privado.es_operador() THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'Solo para la administración del servicio.';
    END IF;
    RETURN v_uid;
END
$$;

-- Refuses a business that does not exist or was deleted (the console never lists those).
CREATE FUNCTION privado.exigir_negocio_vigente(p_tenant_id uuid) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_tenant_id IS NULL
       OR NOT EXISTS (SELECT 1 FROM public.tenants t WHERE t.id = p_tenant_id AND t.eliminado_en IS NULL) THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El negocio no existe.';
    END IF;
END
$$;

-- Every business that is not deleted, active or not, by name: the owner's e-mail, the number of
-- members and customers, the completed sales of the last 30 days and the newest sale.
CREATE FUNCTION public.admin_tenants()
RETURNS TABLE (id uuid, nombre text, giro_negocio text, titular text, activo boolean, creado_en timestamptz,
               usuarios integer, clientes integer, ventas_30d numeric, ultima_venta timestamptz)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM privado.exigir_operador();
    RETURN QUERY
    WITH miembros AS (
        SELECT tu.tenant_id, count(*)::integer AS n,
               (array_agg(tu.usuario_id) FILTER (WHERE tu.titular))[1] AS titular_id
          FROM public.tenant_usuarios tu
         GROUP BY tu.tenant_id
    ), clientes AS (
        SELECT c.tenant_id, count(*)::integer AS n FROM public.clientes c GROUP BY c.tenant_id
    ), ventas AS (
        SELECT v.tenant_id,
               coalesce(sum(v.total) FILTER (WHERE v.estado = 'completada'
                                               AND v.creado_en >= now() - interval '30 days'), 0) AS total,
               max(v.creado_en) AS ultima
          FROM public.ventas v
         GROUP BY v.tenant_id
    )
    SELECT t.id, t.nombre, t.giro_negocio, u.email::text, t.activo, t.creado_en,
           coalesce(m.n, 0), coalesce(c.n, 0), coalesce(v.total, 0), v.ultima
      FROM public.tenants t
      LEFT JOIN miembros m ON m.tenant_id = t.id
      LEFT JOIN clientes c ON c.tenant_id = t.id
      LEFT JOIN ventas v ON v.tenant_id = t.id
      LEFT JOIN auth.users u ON u.id = coalesce(m.titular_id, t.titular_id)
     WHERE t.eliminado_en IS NULL
     ORDER BY t.nombre, t.id;
END
$$;

-- The business as a row of mis_negocios with the role 'admin': the operator opens it as its master
-- account (privado.mi_rol and privado.mis_tenants answer 'admin' for the operator everywhere).
CREATE FUNCTION public.admin_negocio(p_tenant_id uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_fila jsonb;
BEGIN
    PERFORM privado.exigir_operador();
    PERFORM privado.exigir_negocio_vigente(p_tenant_id);
    SELECT jsonb_build_object('tenant_id', t.id, 'nombre', t.nombre, 'rol', 'admin',
                              'giro_negocio', t.giro_negocio,
                              'modelo_negocio', coalesce(t.modelo_negocio, g.modelo_negocio, 'producto'),
                              'configuracion', t.configuracion)
      INTO v_fila
      FROM public.tenants t
      LEFT JOIN public.giros g ON g.codigo = t.giro_negocio
     WHERE t.id = p_tenant_id;
    RETURN v_fila;
END
$$;

-- The operator's switch of a business and its plan; a NULL argument leaves its column as it is.
-- A business switched off leaves its members' lists and access (privado.mi_rol) until it is on again.
CREATE FUNCTION public.admin_actualizar_tenant(p_tenant_id uuid, p_plan text, p_activo boolean) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM privado.exigir_operador();
    PERFORM privado.exigir_negocio_vigente(p_tenant_id);
    UPDATE public.tenants t
       SET plan   = coalesce(p_plan, t.plan),
           activo = coalesce(p_activo, t.activo)
     WHERE t.id = p_tenant_id;
END
$$;
