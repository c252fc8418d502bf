-- Business administration (expenses, supplies) and the remaining internal tables.

CREATE TABLE public.gastos_mensuales (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id  uuid        NOT NULL REFERENCES public.tenants (id),
    grupo      uuid        NOT NULL DEFAULT gen_random_uuid(),
    concepto   text        NOT NULL CONSTRAINT gastos_mensuales_concepto_largo CHECK (char_length(concepto) <= 120),
    monto      numeric     NOT NULL CONSTRAINT gastos_mensuales_monto_positivo CHECK (monto > 0),
    desde      date        NOT NULL,
    hasta      date,
    creado_en  timestamptz NOT NULL DEFAULT now(),
    creado_por uuid        DEFAULT auth.uid(),
    CONSTRAINT gastos_mensuales_periodo_valido CHECK (hasta IS NULL OR hasta >= desde)
);
CREATE UNIQUE INDEX gastos_mensuales_un_vigente ON public.gastos_mensuales (grupo) WHERE hasta IS NULL;
CREATE INDEX gastos_mensuales_tenant ON public.gastos_mensuales (tenant_id, desde);

CREATE TABLE public.gastos_dia (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id  uuid        NOT NULL REFERENCES public.tenants (id),
    nombre     text        NOT NULL CONSTRAINT gastos_dia_nombre_largo CHECK (char_length(nombre) <= 120),
    monto      numeric     NOT NULL CONSTRAINT gastos_dia_monto_positivo CHECK (monto > 0),
    notas      text        CONSTRAINT gastos_dia_notas_largo CHECK (char_length(notas) <= 500),
    creado_en  timestamptz NOT NULL DEFAULT now(),
    creado_por uuid        DEFAULT auth.uid()
);
CREATE INDEX gastos_dia_tenant ON public.gastos_dia (tenant_id, creado_en DESC);

CREATE TABLE public.compras_insumos (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id  uuid        NOT NULL REFERENCES public.tenants (id),
    concepto   text        NOT NULL CONSTRAINT compras_insumos_concepto_largo CHECK (char_length(concepto) <= 120),
    monto      numeric     NOT NULL CONSTRAINT compras_insumos_monto_positivo CHECK (monto > 0),
    comentario text        CONSTRAINT compras_insumos_comentario_largo CHECK (char_length(comentario) <= 500),
    creado_en  timestamptz NOT NULL DEFAULT now(),
    creado_por uuid        DEFAULT auth.uid()
);
CREATE INDEX compras_insumos_tenant ON public.compras_insumos (tenant_id, creado_en DESC);

-- ---------------------------------------------------------------------------------------------
-- Internal tables used by the booking page, exports and the outbox

CREATE TABLE privado.portal_retos (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id  uuid        NOT NULL REFERENCES public.tenants (id),
    semilla    text        NOT NULL,
    dificultad integer     NOT NULL,
    creado_en  timestamptz NOT NULL DEFAULT now(),
    expira_en  timestamptz NOT NULL,
    usado_en   timestamptz,
    ip         text,
    -- calls that presented it, counted by the gateway before each call runs (kept when it fails)
    presentaciones integer NOT NULL DEFAULT 0
);

CREATE TABLE privado.exportaciones (
    id         bigint      GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    tenant_id  uuid        NOT NULL REFERENCES public.tenants (id),
    tipo       text        NOT NULL,
    filas      integer,
    usuario_id uuid,
    creado_en  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX exportaciones_tenant ON privado.exportaciones (tenant_id, creado_en);

-- Outbox of the stand-in: mails are recorded here instead of being sent.
CREATE TABLE privado.correo_saliente (
    id        bigint      GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    para      text        NOT NULL,
    asunto    text        NOT NULL,
    cuerpo    text        NOT NULL,
    creado_en timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX correo_saliente_para ON privado.correo_saliente (para, creado_en DESC);

-- ---------------------------------------------------------------------------------------------
-- Triggers

-- Monthly expense versions: a client inserts only the concept and amount; the version starts on
-- the first day of the current month of the business and is current (hasta NULL).
CREATE FUNCTION privado.gastos_mensuales_alta() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_zona text;
BEGIN
    IF privado.es_cliente_api() THEN
        SELECT t.zona_horaria INTO v_zona FROM public.tenants t WHERE t.id = NEW.tenant_id;
        NEW.desde := date_trunc('month', now() AT TIME ZONE coalesce(v_zona, 'America/Mexico_City'))::date;
        NEW.hasta := NULL;
        NEW.grupo := gen_random_uuid();
        NEW.creado_por := auth.uid();
        NEW.creado_en := now();
    END IF;
    RETURN NEW;
END
$$;

-- The author of a client-written expense row is the caller.
CREATE FUNCTION privado.poner_autor() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF privado.es_cliente_api() THEN
        NEW.creado_por := auth.uid();
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER gastos_mensuales_alta BEFORE INSERT ON public.gastos_mensuales
    FOR EACH ROW EXECUTE FUNCTION privado.gastos_mensuales_alta();
CREATE TRIGGER zz_gastos_mensuales_negocio BEFORE UPDATE ON public.gastos_mensuales
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio();
CREATE TRIGGER gastos_dia_autor BEFORE INSERT ON public.gastos_dia
    FOR EACH ROW EXECUTE FUNCTION privado.poner_autor();
CREATE TRIGGER compras_insumos_autor BEFORE INSERT ON public.compras_insumos
    FOR EACH ROW EXECUTE FUNCTION privado.poner_autor();
