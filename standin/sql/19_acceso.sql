-- The caller's businesses as a set, for the row-security policies.
--
-- privado.mi_rol(t) answers for one business and runs once per row when a policy calls it with the
-- row's tenant_id. These answer for all businesses at once, so a policy written as
-- `tenant_id IN (SELECT privado.mis_tenants())` evaluates them once per query (a hashed subplan)
-- and then only probes the set. They agree with mi_rol on every existing business:
--   mis_tenants()              = the businesses where mi_rol(t) IS NOT NULL
--   mis_tenants_con_rol(roles) = the businesses where mi_rol(t) = ANY (roles)
-- i.e. every business for an operator; otherwise the memberships of businesses that are active and
-- not deleted; nothing without a session.

CREATE FUNCTION privado.mis_tenants() RETURNS SETOF uuid
LANGUAGE sql STABLE SECURITY DEFINER ROWS 10 SET search_path = public, pg_temp AS $$
    WITH yo AS (SELECT auth.uid() AS uid)
    SELECT t.id
      FROM public.tenants t, yo
     WHERE yo.uid IS NOT NULL
       AND EXISTS (SELECT 1 FROM privado.operadores_saas o WHERE o.usuario_id = yo.uid)
    UNION ALL
    SELECT tu.tenant_id
      FROM public.tenant_usuarios tu
      JOIN public.tenants t ON t.id = tu.tenant_id
      JOIN yo ON tu.usuario_id = yo.uid
     WHERE t.activo
       AND t.eliminado_en IS NULL
       AND NOT EXISTS (SELECT 1 FROM privado.operadores_saas o WHERE o.usuario_id = yo.uid)
$$;

-- The businesses where the caller's role is one of p_roles (an operator counts as 'admin').
CREATE FUNCTION privado.mis_tenants_con_rol(p_roles text[]) RETURNS SETOF uuid
LANGUAGE sql STABLE SECURITY DEFINER ROWS 10 SET search_path = public, pg_temp AS $$
    WITH yo AS (SELECT auth.uid() AS uid)
    SELECT t.id
      FROM public.tenants t, yo
     WHERE yo.uid IS NOT NULL
       AND 'admin' = ANY (p_roles)
       AND EXISTS (SELECT 1 FROM privado.operadores_saas o WHERE o.usuario_id = yo.uid)
    UNION ALL
    SELECT tu.tenant_id
      FROM public.tenant_usuarios tu
      JOIN public.tenants t ON t.id = tu.tenant_id
      JOIN yo ON tu.usuario_id = yo.uid
     WHERE tu.rol = ANY (p_roles)
       AND t.activo
       AND t.eliminado_en IS NULL
       AND NOT EXISTS (SELECT 1 FROM privado.operadores_saas o WHERE o.usuario_id = yo.uid)
$$;
