-- The money panels of the businesses screen: income and expenses of each business this month, and
-- the net of each month of a year. Both cover only the businesses where the caller's own membership
-- is admin or gerente: the operator's blanket role (privado.mi_rol) does not count here, so an
-- operator sees only what they run themselves. Income is the completed sales' totals, expenses are
-- privado.egresos_periodo, each in the business's local days.

-- The active businesses where the signed-in user's own membership is admin or gerente.
CREATE FUNCTION privado.negocios_gestionados(p_uid uuid)
RETURNS TABLE (id uuid, nombre text, zona text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT t.id, t.nombre, privado.zona_negocio(t.id)
      FROM public.tenant_usuarios tu
      JOIN public.tenants t ON t.id = tu.tenant_id
     WHERE tu.usuario_id = p_uid AND tu.rol IN ('admin', 'gerente')
       AND t.activo AND t.eliminado_en IS NULL
$$;

-- The sum of the completed sales of a business between two instants.
CREATE FUNCTION privado.ingresos_entre(p_tenant uuid, p_inicio timestamptz, p_fin timestamptz)
RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT coalesce(sum(v.total), 0)
      FROM public.ventas v
     WHERE v.tenant_id = p_tenant AND v.creado_en >= p_inicio AND v.creado_en < p_fin
       AND v.estado = 'completada'
$$;

CREATE FUNCTION public.balance_negocios()
RETURNS TABLE (tenant_id uuid, nombre text, ingresos numeric, egresos numeric)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid uuid := privado.exigir_sesion();
BEGIN
    RETURN QUERY
    WITH mes AS (
        SELECT n.id, n.nombre, n.zona,
               date_trunc('month', now() AT TIME ZONE n.zona)::date AS primero
          FROM privado.negocios_gestionados(v_uid) n
    )
    SELECT m.id, m.nombre,
           privado.r2(privado.ingresos_entre(m.id, m.primero::timestamp AT TIME ZONE m.zona,
                                             (m.primero + interval '1 month') AT TIME ZONE m.zona)),
           privado.egresos_periodo(m.id, m.primero,
                                   (m.primero + interval '1 month' - interval '1 day')::date)
      FROM mes m
     ORDER BY m.nombre, m.id;
END
$$;

-- Twelve rows (mes 1..12) summed over the chosen businesses: all those the caller manages when
-- p_tenant is null, else that one, which must be among them. Months after the business's current
-- one are zero (a monthly expense in force is not yet spent).
CREATE FUNCTION public.neto_mensual(p_anio integer, p_tenant uuid)
RETURNS TABLE (mes integer, ingresos numeric, egresos numeric, neto numeric)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid uuid := privado.exigir_sesion();
BEGIN
    IF p_anio IS NULL OR p_anio < 1900 OR p_anio > 9999 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Elige un año válido.';
    END IF;
    IF p_tenant IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM privado.negocios_gestionados(v_uid) n WHERE n.id = p_tenant) THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'No tienes acceso a este negocio.';
    END IF;
    RETURN QUERY
    WITH negocios AS (
        SELECT n.id, n.zona, date_trunc('month', now() AT TIME ZONE n.zona)::date AS este_mes
          FROM privado.negocios_gestionados(v_uid) n
         WHERE p_tenant IS NULL OR n.id = p_tenant
    ),
    meses AS (
        SELECT g.m, make_date(p_anio, g.m, 1) AS primero FROM generate_series(1, 12) AS g (m)
    ),
    ventas_mes AS (
        SELECT n.id, extract(month FROM v.creado_en AT TIME ZONE n.zona)::integer AS m,
               sum(v.total) AS total
          FROM negocios n
          JOIN public.ventas v
            ON v.tenant_id = n.id AND v.estado = 'completada'
           AND v.creado_en >= make_date(p_anio, 1, 1)::timestamp AT TIME ZONE n.zona
           AND v.creado_en < make_date(p_anio + 1, 1, 1)::timestamp AT TIME ZONE n.zona
         GROUP BY n.id, 2
    ),
    por_negocio AS (
        SELECT ms.m,
               CASE WHEN ms.primero > n.este_mes THEN 0 ELSE coalesce(vm.total, 0) END AS ing,
               CASE WHEN ms.primero > n.este_mes THEN 0
                    ELSE privado.egresos_periodo(n.id, ms.primero,
                                                 (ms.primero + interval '1 month' - interval '1 day')::date)
               END AS egr
          FROM negocios n
         CROSS JOIN meses ms
          LEFT JOIN ventas_mes vm ON vm.id = n.id AND vm.m = ms.m
    )
    SELECT s.m, s.ing, s.egr, s.ing - s.egr
      FROM (SELECT ms.m, privado.r2(coalesce(sum(p.ing), 0)) AS ing,
                   privado.r2(coalesce(sum(p.egr), 0)) AS egr
              FROM meses ms
              LEFT JOIN por_negocio p ON p.m = ms.m
             GROUP BY ms.m) AS s
     ORDER BY s.m;
END
$$;
