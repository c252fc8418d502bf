-- Monthly fixed expenses are versioned by month: a change or a removal never rewrites a month that
-- already counted. Team members: the master account of a business lists, authorises and re-roles
-- the accounts that may use it.

-- The first day of the current month of business p_tenant, in its own time zone.
CREATE FUNCTION privado.mes_actual(p_tenant uuid) RETURNS date
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT date_trunc('month', now() AT TIME ZONE coalesce(
               (SELECT t.zona_horaria FROM public.tenants t WHERE t.id = p_tenant),
               'America/Mexico_City'))::date
$$;

-- The current version of a monthly expense, locked, after checking that the caller is the master
-- account or a manager of its business.
CREATE FUNCTION privado.gasto_mensual_vigente(p_id uuid) RETURNS public.gastos_mensuales
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_gasto public.gastos_mensuales;
BEGIN
    SELECT * INTO v_gasto FROM public.gastos_mensuales g WHERE g.id = p_id FOR UPDATE;
    IF NOT FOUND OR privado.mi_rol(v_gasto.tenant_id) IS DISTINCT FROM 'admin'
                   AND privado.mi_rol(v_gasto.tenant_id) IS DISTINCT FROM 'gerente' THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'No tienes acceso a este negocio.';
    END IF;
    IF v_gasto.hasta IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Ese gasto ya no está vigente.';
    END IF;
    RETURN v_gasto;
END
$$;

-- Changes the concept and amount of a current monthly expense from this month on: a version that
-- started this month is changed in place; an older one is closed at the end of last month and a
-- new version of the same group starts this month. Earlier months keep the amount they had.
CREATE FUNCTION public.cambiar_gasto_mensual(p_id uuid, p_concepto text, p_monto numeric) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_gasto    public.gastos_mensuales := privado.gasto_mensual_vigente(p_id);
    v_mes      date := privado.mes_actual(v_gasto.tenant_id);
    v_concepto text := btrim(coalesce(p_concepto, ''));
    v_monto    numeric := privado.r2(p_monto);
BEGIN
    IF v_concepto = '' THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = 'Escribe el concepto del gasto.';
    END IF;
    IF v_monto IS NULL OR v_monto <= 0 THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = 'El monto debe ser mayor a cero.';
    END IF;
    IF v_gasto.desde >= v_mes THEN
        UPDATE public.gastos_mensuales SET concepto = v_concepto, monto = v_monto WHERE id = v_gasto.id;
    ELSE
        UPDATE public.gastos_mensuales SET hasta = v_mes - 1 WHERE id = v_gasto.id;
        INSERT INTO public.gastos_mensuales (tenant_id, grupo, concepto, monto, desde, creado_por)
        VALUES (v_gasto.tenant_id, v_gasto.grupo, v_concepto, v_monto, v_mes, auth.uid());
    END IF;
END
$$;

-- Removes a monthly expense from next month on: this month still counts.
CREATE FUNCTION public.quitar_gasto_mensual(p_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_gasto public.gastos_mensuales := privado.gasto_mensual_vigente(p_id);
    v_mes   date := privado.mes_actual(v_gasto.tenant_id);
BEGIN
    UPDATE public.gastos_mensuales
       SET hasta = greatest(v_gasto.desde, (v_mes + interval '1 month')::date - 1)
     WHERE id = v_gasto.id;
END
$$;

-- Refuses unless the caller is the master account of p_tenant (or an operator).
CREATE FUNCTION privado.exigir_admin(p_tenant uuid) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF privado.mi_rol(p_tenant) IS DISTINCT FROM 'admin' THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'Solo el correo maestro administra el equipo.';
    END IF;
END
$$;

-- Every account of business p_tenant with its e-mail: the owner first, then by e-mail.
CREATE FUNCTION public.miembros(p_tenant_id uuid)
RETURNS TABLE (email text, rol text, titular boolean, usuario_id uuid)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM privado.exigir_admin(p_tenant_id);
    RETURN QUERY
        SELECT u.email::text, tu.rol, tu.titular, tu.usuario_id
          FROM public.tenant_usuarios tu
          JOIN auth.users u ON u.id = tu.usuario_id
         WHERE tu.tenant_id = p_tenant_id
         ORDER BY tu.titular DESC, lower(u.email), tu.usuario_id;
END
$$;

-- Lets an existing account use business p_tenant_id with role p_rol, or changes the role of an
-- account that already may. The e-mail is compared trimmed and without regard to case.
CREATE FUNCTION public.agregar_miembro(p_tenant_id uuid, p_email text, p_rol text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_usuario uuid;
BEGIN
    PERFORM privado.exigir_admin(p_tenant_id);
    PERFORM privado.limitar('agregar_miembro:' || auth.uid(), 30, 3600,
                            'Demasiados intentos; espera un momento.');
    IF p_rol IS NULL OR p_rol NOT IN ('admin', 'gerente', 'cajero', 'proveedor_servicio') THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Rol no válido.';
    END IF;
    SELECT u.id INTO v_usuario FROM auth.users u
     WHERE lower(u.email) = lower(btrim(coalesce(p_email, '')))
     ORDER BY u.created_at LIMIT 1;
    IF v_usuario IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001',
            MESSAGE = 'No existe una cuenta con ese correo. Usa «Crear correo».';
    END IF;
    INSERT INTO public.tenant_usuarios AS tu (tenant_id, usuario_id, rol, titular)
    VALUES (p_tenant_id, v_usuario, p_rol, false)
    ON CONFLICT (tenant_id, usuario_id) DO UPDATE SET rol = EXCLUDED.rol
     WHERE tu.rol IS DISTINCT FROM EXCLUDED.rol;
END
$$;

-- A business keeps at least one master account: a member may neither remove nor demote its last
-- one (the service operator, who moves the owner's membership, may).
CREATE FUNCTION privado.tenant_usuarios_ultimo_admin() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF OLD.rol = 'admin'
       AND (TG_OP = 'DELETE' OR NEW.rol IS DISTINCT FROM 'admin')
       AND auth.uid() IS NOT NULL
       AND NOT privado.es_operador()
       AND NOT EXISTS (SELECT 1 FROM public.tenant_usuarios tu
                        WHERE tu.tenant_id = OLD.tenant_id AND tu.rol = 'admin'
                          AND tu.usuario_id <> OLD.usuario_id) THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001',
            MESSAGE = 'El negocio necesita al menos un correo maestro.';
    END IF;
    RETURN CASE TG_OP WHEN 'DELETE' THEN OLD ELSE NEW END;
END
$$;

CREATE TRIGGER tenant_usuarios_ultimo_admin BEFORE UPDATE OR DELETE ON public.tenant_usuarios
    FOR EACH ROW EXECUTE FUNCTION privado.tenant_usuarios_ultimo_admin();
