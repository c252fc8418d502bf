-- Businesses, branches, registers, memberships and the helpers every other file uses:
-- the caller's role in a business, rounding, rate limits, and the generic triggers
-- (same-business checks, actualizado_en, audit trail).

-- ---------------------------------------------------------------------------------------------
-- Internal tables

CREATE TABLE privado.operadores_saas (
    usuario_id uuid        PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
    creado_en  timestamptz NOT NULL DEFAULT now()
);

-- Fixed-window counters of the rate limits: one row per key and window start.
CREATE TABLE privado.limites (
    clave          text        NOT NULL,
    ventana_inicio timestamptz NOT NULL,
    cuenta         integer     NOT NULL DEFAULT 0,
    PRIMARY KEY (clave, ventana_inicio)
);

-- Token buckets of the rate limits that let a burst through: one row per key with the tokens
-- left after its last call.
CREATE TABLE privado.cubetas (
    clave          text             PRIMARY KEY,
    fichas         double precision NOT NULL,
    actualizado_en timestamptz      NOT NULL
);

-- ---------------------------------------------------------------------------------------------
-- Core tables

CREATE TABLE public.giros (
    codigo         text    PRIMARY KEY,
    nombre         text    NOT NULL,
    modelo_negocio text    NOT NULL DEFAULT 'producto',
    activo         boolean NOT NULL DEFAULT true,
    modulos        jsonb   NOT NULL DEFAULT '{}'
        CONSTRAINT giros_modulos_objeto CHECK (jsonb_typeof(modulos) = 'object')
);

CREATE TABLE public.tenants (
    id             uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    nombre         text        NOT NULL CONSTRAINT tenants_nombre_largo CHECK (char_length(nombre) <= 120),
    giro_negocio   text        NOT NULL REFERENCES public.giros (codigo),
    modelo_negocio text,
    configuracion  jsonb       NOT NULL DEFAULT '{}'
        CONSTRAINT tenants_configuracion_objeto CHECK (jsonb_typeof(configuracion) = 'object'),
    activo         boolean     NOT NULL DEFAULT true,
    plan           text,
    zona_horaria   text        NOT NULL DEFAULT 'America/Mexico_City',
    titular_id     uuid        REFERENCES auth.users (id) ON DELETE SET NULL,
    creado_en      timestamptz NOT NULL DEFAULT now(),
    eliminado_en   timestamptz
);

CREATE TABLE public.sucursales (
    id        uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id uuid        NOT NULL REFERENCES public.tenants (id),
    nombre    text        NOT NULL CONSTRAINT sucursales_nombre_largo CHECK (char_length(nombre) <= 80),
    activo    boolean     NOT NULL DEFAULT true,
    creado_en timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX sucursales_tenant ON public.sucursales (tenant_id);

CREATE TABLE public.cajas (
    id          uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id   uuid        NOT NULL REFERENCES public.tenants (id),
    sucursal_id uuid        NOT NULL REFERENCES public.sucursales (id),
    nombre      text        NOT NULL CONSTRAINT cajas_nombre_largo CHECK (char_length(nombre) <= 60),
    activo      boolean     NOT NULL DEFAULT true,
    creado_en   timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX cajas_tenant ON public.cajas (tenant_id);
CREATE INDEX cajas_sucursal ON public.cajas (sucursal_id);

CREATE TABLE public.tenant_usuarios (
    tenant_id  uuid        NOT NULL REFERENCES public.tenants (id),
    usuario_id uuid        NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    rol        text        NOT NULL
        CONSTRAINT tenant_usuarios_rol_valido CHECK (rol IN ('admin', 'gerente', 'cajero', 'proveedor_servicio')),
    titular    boolean     NOT NULL DEFAULT false,
    creado_en  timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (tenant_id, usuario_id)
);
CREATE UNIQUE INDEX tenant_usuarios_un_titular ON public.tenant_usuarios (tenant_id) WHERE titular;
CREATE INDEX tenant_usuarios_usuario ON public.tenant_usuarios (usuario_id);

CREATE TABLE public.auditoria (
    id         bigint      GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    tenant_id  uuid        NOT NULL REFERENCES public.tenants (id),
    creado_en  timestamptz NOT NULL DEFAULT clock_timestamp(),
    tabla      text        NOT NULL,
    operacion  text        NOT NULL CONSTRAINT auditoria_operacion_valida CHECK (operacion IN ('alta', 'cambio', 'baja')),
    datos      jsonb       NOT NULL,
    usuario_id uuid
);
CREATE INDEX auditoria_tenant_fecha ON public.auditoria (tenant_id, creado_en DESC);

-- ---------------------------------------------------------------------------------------------
-- Tenancy helpers

CREATE FUNCTION privado.es_operador() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT auth.uid() IS NOT NULL
       AND EXISTS (SELECT 1 FROM privado.operadores_saas o WHERE o.usuario_id = auth.uid())
$$;

-- The caller's role in business p_tenant: 'admin' for a service operator; otherwise the membership
-- role while the business is active and not deleted; otherwise NULL.
CREATE FUNCTION privado.mi_rol(p_tenant uuid) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT CASE
        WHEN auth.uid() IS NULL THEN NULL
        WHEN EXISTS (SELECT 1 FROM privado.operadores_saas o WHERE o.usuario_id = auth.uid()) THEN 'admin'
        ELSE (SELECT tu.rol
                FROM public.tenant_usuarios tu
                JOIN public.tenants t ON t.id = tu.tenant_id
               WHERE tu.tenant_id = p_tenant
                 AND tu.usuario_id = auth.uid()
                 AND t.activo
                 AND t.eliminado_en IS NULL)
    END
$$;

-- True for a write that comes straight from a client request (REST as anon or authenticated),
-- false inside SECURITY DEFINER functions (they run as their owner), for service_role and for
-- maintenance SQL. Only meaningful when called from a SECURITY INVOKER trigger.
CREATE FUNCTION privado.es_cliente_api() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT current_user IN ('authenticated', 'anon')
$$;

-- The program's money rounding, computed as the program computes it, in double precision: x × 100,
-- to the nearest whole number with halves away from zero, ÷ 100. The whole part and the fraction
-- of x × 100 are both exact in double precision, so this is the same number bit for bit (and
-- round() of a float8 would round halves to even). NaN and ±Infinity stay what they are.
CREATE FUNCTION privado.redondear_centavos(x float8) RETURNS float8
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT (CASE WHEN abs(y - trunc(y)) >= 0.5 THEN trunc(y) + sign(y) ELSE trunc(y) END) / 100 + 0
      FROM (SELECT x * 100 AS y) AS s
$$;

-- A money figure as stored: the program's rounding of a double-precision figure, without trailing
-- zeros (1500 stays 1500). Line amounts, discounts, IVA and totals are computed in float8 from the
-- client's numbers (`cantidad::float8 * precio::float8`), so they agree with the register to the cent.
CREATE FUNCTION privado.r2(x float8) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT trim_scale(privado.redondear_centavos(x)::numeric)
$$;

CREATE FUNCTION privado.r2(x numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT privado.r2(x::float8)
$$;

-- A number the program can hold: neither NaN nor ±Infinity, and within double precision (the
-- register computes in doubles). NULL passes. PostgreSQL sorts NaN above every number, so a check
-- like `x >= 0` alone lets it through.
CREATE FUNCTION privado.es_finito(x numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT x IS NULL OR (x <> 'NaN'::numeric AND abs(x) <= 1e308)
$$;

-- Refuses a parameter that is no finite number; p_que names it ("El fondo inicial").
CREATE FUNCTION privado.exigir_finito(x numeric, p_que text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF NOT privado.es_finito(x) THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = p_que || ' no es un número válido.';
    END IF;
END
$$;

-- A number of a client's document: NULL when the key is absent or null; a JSON number or a text
-- holding one otherwise, which must be finite. Anything else is refused with p_mensaje.
CREATE FUNCTION privado.numero_documento(p_obj jsonb, p_clave text, p_mensaje text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v jsonb := p_obj -> p_clave;
    n numeric;
BEGIN
    IF v IS NULL OR jsonb_typeof(v) = 'null' THEN
        RETURN NULL;
    END IF;
    IF jsonb_typeof(v) NOT IN ('number', 'string') THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = p_mensaje;
    END IF;
    BEGIN
        n := (v #>> '{}')::numeric;
    EXCEPTION WHEN invalid_text_representation THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = p_mensaje;
    END;
    IF NOT privado.es_finito(n) THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = p_mensaje;
    END IF;
    RETURN n;
END
$$;

CREATE FUNCTION privado.uuid_o_nulo(t text) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN t ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN t::uuid END
$$;

-- "$1,234.50"
CREATE FUNCTION privado.dinero_texto(x numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN x < 0 THEN '-$' ELSE '$' END || to_char(abs(privado.r2(x)), 'FM999,999,999,990.00')
$$;

-- Refuses a call over a rate limit: PT429 with the message and hint = p_espera seconds, kept within
-- [p_hint_min, p_hint_max].
CREATE FUNCTION privado.rechazar_por_limite(p_espera integer, p_mensaje text, p_hint_min integer,
                                            p_hint_max integer)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    p_espera := greatest(p_espera, coalesce(p_hint_min, 1));
    IF p_hint_max IS NOT NULL THEN
        p_espera := least(p_espera, p_hint_max);
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'PT429', MESSAGE = p_mensaje, HINT = p_espera::text;
END
$$;

-- Counts one call against a fixed window of p_ventana seconds for p_clave; past p_maximo the call is
-- refused with PT429 and hint = whole seconds until the window ends, kept within
-- [p_hint_min, p_hint_max]. A refused call is rolled back with its transaction, so it does not count.
CREATE FUNCTION privado.limitar(p_clave text, p_maximo integer, p_ventana integer, p_mensaje text,
                                p_hint_min integer DEFAULT 1, p_hint_max integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_ahora  timestamptz := clock_timestamp();
    v_inicio timestamptz := to_timestamp(floor(extract(epoch FROM v_ahora) / p_ventana) * p_ventana);
    v_cuenta integer;
BEGIN
    INSERT INTO privado.limites AS l (clave, ventana_inicio, cuenta)
    VALUES (p_clave, v_inicio, 1)
    ON CONFLICT (clave, ventana_inicio) DO UPDATE SET cuenta = l.cuenta + 1
    RETURNING cuenta INTO v_cuenta;

    IF v_cuenta > p_maximo THEN
        PERFORM privado.rechazar_por_limite(
            ceil(extract(epoch FROM (v_inicio + make_interval(secs => p_ventana) - v_ahora)))::integer,
            p_mensaje, p_hint_min, p_hint_max);
    END IF;

    -- Old windows are of no use; sweep now and then.
    IF random() < 0.01 THEN
        DELETE FROM privado.limites WHERE ventana_inicio < v_ahora - interval '2 days';
    END IF;
END
$$;

-- Takes one token from the bucket of p_clave, which holds at most p_capacidad tokens and gains
-- p_por_segundo tokens a second (a bucket not seen before starts full): a burst of up to
-- p_capacidad calls passes at once, and calls keep passing at the refill rate. Without a whole
-- token the call is refused with PT429 and hint = whole seconds until one is back, kept within
-- [p_hint_min, p_hint_max]. A refused call is rolled back with its transaction, so it takes nothing.
CREATE FUNCTION privado.limitar_cubeta(p_clave text, p_capacidad integer,
                                       p_por_segundo double precision, p_mensaje text,
                                       p_hint_min integer DEFAULT 1, p_hint_max integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_ahora  timestamptz := clock_timestamp();
    v_fichas double precision;
BEGIN
    -- A clock that went back refills nothing.
    INSERT INTO privado.cubetas AS c (clave, fichas, actualizado_en)
    VALUES (p_clave, p_capacidad - 1, v_ahora)
    ON CONFLICT (clave) DO UPDATE
        SET fichas = least(p_capacidad::double precision,
                           c.fichas + greatest(0, extract(epoch FROM (v_ahora - c.actualizado_en)))
                                      * p_por_segundo) - 1,
            actualizado_en = v_ahora
    RETURNING fichas INTO v_fichas;

    IF v_fichas < 0 THEN
        PERFORM privado.rechazar_por_limite(ceil(-v_fichas / p_por_segundo)::integer, p_mensaje,
                                            p_hint_min, p_hint_max);
    END IF;

    -- The buckets refill within a day: one untouched for a day is full again, the same as no row.
    IF random() < 0.01 THEN
        DELETE FROM privado.cubetas WHERE actualizado_en < v_ahora - interval '1 day';
    END IF;
END
$$;

-- ---------------------------------------------------------------------------------------------
-- Generic triggers

CREATE FUNCTION privado.poner_actualizado_en() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.actualizado_en := clock_timestamp();
    RETURN NEW;
END
$$;

-- Keeps a row inside its business: tenant_id never changes, and every parent named in the
-- trigger arguments ("column:table", the parent keyed by id) belongs to the row's tenant.
CREATE FUNCTION privado.revisar_negocio() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_nueva  jsonb := to_jsonb(NEW);
    v_vieja  jsonb;
    v_tenant uuid  := (v_nueva ->> 'tenant_id')::uuid;
    v_col    text;
    v_tabla  text;
    v_valor  text;
    v_padre  uuid;
    i        integer;
BEGIN
    IF TG_OP = 'UPDATE' THEN
        v_vieja := to_jsonb(OLD);
        IF v_nueva ->> 'tenant_id' IS DISTINCT FROM v_vieja ->> 'tenant_id' THEN
            RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'Un registro no puede pasar a otro negocio.';
        END IF;
    END IF;
    FOR i IN 0 .. TG_NARGS - 1 LOOP
        v_col   := split_part(TG_ARGV[i], ':', 1);
        v_tabla := split_part(TG_ARGV[i], ':', 2);
        v_valor := v_nueva ->> v_col;
        CONTINUE WHEN v_valor IS NULL;
        CONTINUE WHEN TG_OP = 'UPDATE' AND v_valor IS NOT DISTINCT FROM v_vieja ->> v_col;
        EXECUTE format('SELECT tenant_id FROM public.%I WHERE id = $1', v_tabla) INTO v_padre USING v_valor::uuid;
        -- A missing parent is reported by its foreign key.
        IF v_padre IS NOT NULL AND v_padre IS DISTINCT FROM v_tenant THEN
            RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'Los datos mencionan un registro de otro negocio.';
        END IF;
    END LOOP;
    RETURN NEW;
END
$$;

-- Audit trail: alta / cambio / baja with the row (the old one for deletions). Business rows show
-- datos.nombre; for tenants only {nombre} is kept; memberships carry the account's e-mail as nombre.
CREATE FUNCTION privado.auditar() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_datos  jsonb;
    v_tenant uuid;
BEGIN
    v_datos := CASE TG_OP WHEN 'DELETE' THEN to_jsonb(OLD) ELSE to_jsonb(NEW) END;
    IF TG_TABLE_NAME = 'tenants' THEN
        v_tenant := (v_datos ->> 'id')::uuid;
        v_datos := jsonb_build_object('nombre', v_datos ->> 'nombre');
    ELSE
        v_tenant := (v_datos ->> 'tenant_id')::uuid;
    END IF;
    IF TG_TABLE_NAME = 'tenant_usuarios' THEN
        v_datos := v_datos || jsonb_build_object('nombre',
            (SELECT u.email FROM auth.users u WHERE u.id = (v_datos ->> 'usuario_id')::uuid));
    END IF;
    INSERT INTO public.auditoria (tenant_id, tabla, operacion, datos, usuario_id)
    VALUES (v_tenant, TG_TABLE_NAME,
            CASE TG_OP WHEN 'INSERT' THEN 'alta' WHEN 'UPDATE' THEN 'cambio' ELSE 'baja' END,
            v_datos, auth.uid());
    RETURN NULL;
END
$$;

-- ---------------------------------------------------------------------------------------------
-- Rules of the core tables

-- A manager may change only the payment methods (the "cobro" entry) of the configuration.
CREATE FUNCTION privado.tenants_configuracion_roles() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF privado.es_cliente_api()
       AND privado.mi_rol(NEW.id) IS DISTINCT FROM 'admin'
       AND (NEW.configuracion - 'cobro') IS DISTINCT FROM (OLD.configuracion - 'cobro') THEN
        RAISE EXCEPTION USING ERRCODE = '42501',
            MESSAGE = 'Solo el correo maestro cambia la configuración del negocio.';
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER tenants_configuracion_roles BEFORE UPDATE ON public.tenants
    FOR EACH ROW EXECUTE FUNCTION privado.tenants_configuracion_roles();
CREATE TRIGGER tenants_auditoria AFTER UPDATE ON public.tenants
    FOR EACH ROW WHEN (OLD.configuracion IS DISTINCT FROM NEW.configuracion)
    EXECUTE FUNCTION privado.auditar();

-- The owner's membership is changed only by the service operator (or by maintenance SQL run
-- without a signed-in user).
CREATE FUNCTION privado.tenant_usuarios_titular() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF OLD.titular
       AND (TG_OP = 'DELETE' OR NEW.rol IS DISTINCT FROM OLD.rol OR NOT NEW.titular)
       AND auth.uid() IS NOT NULL
       AND NOT privado.es_operador() THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001',
            MESSAGE = 'El titular solo se cambia desde la administración del SaaS.';
    END IF;
    RETURN CASE TG_OP WHEN 'DELETE' THEN OLD ELSE NEW END;
END
$$;

CREATE TRIGGER tenant_usuarios_titular BEFORE UPDATE OR DELETE ON public.tenant_usuarios
    FOR EACH ROW EXECUTE FUNCTION privado.tenant_usuarios_titular();
CREATE TRIGGER zz_tenant_usuarios_negocio BEFORE INSERT OR UPDATE ON public.tenant_usuarios
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio();
CREATE TRIGGER tenant_usuarios_auditoria AFTER INSERT OR UPDATE OR DELETE ON public.tenant_usuarios
    FOR EACH ROW EXECUTE FUNCTION privado.auditar();

CREATE TRIGGER zz_sucursales_negocio BEFORE UPDATE ON public.sucursales
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio();
CREATE TRIGGER zz_cajas_negocio BEFORE INSERT OR UPDATE ON public.cajas
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio('sucursal_id:sucursales');
