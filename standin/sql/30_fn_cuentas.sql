-- Functions of the account and business list: businesses of the caller, operator check,
-- creating a business, and the register PIN.

CREATE TABLE privado.pines (
    usuario_id     uuid        PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
    hash           text        NOT NULL,          -- bcrypt; the PIN itself is never kept
    fallos         integer     NOT NULL DEFAULT 0,
    actualizado_en timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE privado.pines ENABLE ROW LEVEL SECURITY;

-- Refuses a call without a signed-in user.
CREATE FUNCTION privado.exigir_sesion() RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_uid uuid := auth.uid();
BEGIN
    IF v_uid IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'Inicia sesión para continuar.';
    END IF;
    RETURN v_uid;
END
$$;

-- Refuses unless the caller's role in p_tenant is one of p_roles (NULL = any member).
-- Returns the role.
CREATE FUNCTION privado.exigir_rol(p_tenant uuid, p_roles text[], p_mensaje text DEFAULT NULL) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_rol text := privado.mi_rol(p_tenant);
BEGIN
    IF v_rol IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'No tienes acceso a este negocio.';
    END IF;
    IF p_roles IS NOT NULL AND NOT v_rol = ANY (p_roles) THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = coalesce(p_mensaje, 'No tienes permiso para hacer esto.');
    END IF;
    RETURN v_rol;
END
$$;

-- ---------------------------------------------------------------------------------------------

CREATE FUNCTION public.mis_negocios()
RETURNS TABLE (tenant_id uuid, nombre text, rol text, giro_negocio text, modelo_negocio text, configuracion jsonb)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid uuid := privado.exigir_sesion();
BEGIN
    RETURN QUERY
    SELECT t.id, t.nombre, tu.rol, t.giro_negocio,
           coalesce(t.modelo_negocio, g.modelo_negocio, 'producto'), t.configuracion
      FROM public.tenant_usuarios tu
      JOIN public.tenants t ON t.id = tu.tenant_id
      LEFT JOIN public.giros g ON g.codigo = t.giro_negocio
     WHERE tu.usuario_id = v_uid
       AND t.activo
       AND t.eliminado_en IS NULL
     ORDER BY t.nombre, t.id;
END
$$;

CREATE FUNCTION public.es_saas_admin() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT privado.es_operador()
$$;

CREATE FUNCTION public.crear_tenant(p_nombre text, p_giro text) RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid      uuid := privado.exigir_sesion();
    v_nombre   text := btrim(p_nombre);
    v_modulos  jsonb;
    v_tenant   uuid;
    v_sucursal uuid;
BEGIN
    PERFORM privado.limitar('crear_tenant:' || v_uid, 10, 86400, 'Creaste demasiados negocios hoy.');

    IF v_nombre IS NULL OR v_nombre = '' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Escribe el nombre del negocio.';
    END IF;
    SELECT g.modulos INTO v_modulos FROM public.giros g WHERE g.codigo = p_giro AND g.activo;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Elige un giro válido.';
    END IF;

    INSERT INTO public.tenants (nombre, giro_negocio, configuracion, titular_id)
    VALUES (v_nombre, p_giro, jsonb_build_object('modulos', v_modulos), v_uid)
    RETURNING id INTO v_tenant;
    INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular)
    VALUES (v_tenant, v_uid, 'admin', true);
    INSERT INTO public.sucursales (tenant_id, nombre) VALUES (v_tenant, 'Principal')
    RETURNING id INTO v_sucursal;
    INSERT INTO public.cajas (tenant_id, sucursal_id, nombre) VALUES (v_tenant, v_sucursal, 'Caja 1');
    RETURN v_tenant;
END
$$;

-- ---------------------------------------------------------------------------------------------
-- Register PIN of the signed-in account

CREATE FUNCTION public.tengo_pin() RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid uuid := privado.exigir_sesion();
BEGIN
    RETURN EXISTS (SELECT 1 FROM privado.pines p WHERE p.usuario_id = v_uid);
END
$$;

CREATE FUNCTION public.definir_pin(p_pin text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid uuid := privado.exigir_sesion();
BEGIN
    IF p_pin IS NULL OR p_pin !~ '^[0-9]{4,6}$' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El PIN debe tener de 4 a 6 números.';
    END IF;
    INSERT INTO privado.pines (usuario_id, hash, fallos, actualizado_en)
    VALUES (v_uid, crypt(p_pin, gen_salt('bf', 8)), 0, now())
    ON CONFLICT (usuario_id) DO UPDATE
        SET hash = excluded.hash, fallos = 0, actualizado_en = excluded.actualizado_en;
END
$$;

-- Five consecutive failures remove the PIN; the device then asks for the password.
CREATE FUNCTION public.verificar_pin(p_pin text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    c_maximo constant integer := 5;
    v_uid    uuid := privado.exigir_sesion();
    v_pin    privado.pines;
BEGIN
    SELECT * INTO v_pin FROM privado.pines p WHERE p.usuario_id = v_uid FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('ok', false, 'tiene_pin', false, 'restantes', 0);
    END IF;
    IF p_pin IS NOT NULL AND v_pin.hash = crypt(p_pin, v_pin.hash) THEN
        UPDATE privado.pines SET fallos = 0, actualizado_en = now() WHERE usuario_id = v_uid;
        RETURN jsonb_build_object('ok', true, 'tiene_pin', true, 'restantes', c_maximo);
    END IF;
    IF v_pin.fallos + 1 >= c_maximo THEN
        DELETE FROM privado.pines WHERE usuario_id = v_uid;
        RETURN jsonb_build_object('ok', false, 'tiene_pin', false, 'restantes', 0);
    END IF;
    UPDATE privado.pines SET fallos = v_pin.fallos + 1, actualizado_en = now() WHERE usuario_id = v_uid;
    RETURN jsonb_build_object('ok', false, 'tiene_pin', true, 'restantes', c_maximo - v_pin.fallos - 1);
END
$$;
