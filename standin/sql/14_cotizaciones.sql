-- Quotations and their lines.

CREATE TABLE public.cotizaciones (
    id               uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id        uuid        NOT NULL REFERENCES public.tenants (id),
    folio            integer     NOT NULL,
    sucursal_id      uuid        REFERENCES public.sucursales (id),
    cliente_id       uuid        REFERENCES public.clientes (id) ON DELETE SET NULL,
    cliente_nombre   text        NOT NULL CONSTRAINT cotizaciones_cliente_nombre_largo CHECK (char_length(cliente_nombre) <= 120),
    cliente_telefono text        CONSTRAINT cotizaciones_cliente_telefono_largo CHECK (char_length(cliente_telefono) <= 30),
    cliente_correo   text        CONSTRAINT cotizaciones_cliente_correo_largo CHECK (char_length(cliente_correo) <= 254),
    cliente_rfc      text        CONSTRAINT cotizaciones_cliente_rfc_largo CHECK (char_length(cliente_rfc) <= 13),
    emisor_rfc       text        CONSTRAINT cotizaciones_emisor_rfc_largo CHECK (char_length(emisor_rfc) <= 13),
    atendio          text        CONSTRAINT cotizaciones_atendio_largo CHECK (char_length(atendio) <= 120),
    con_iva          boolean     NOT NULL DEFAULT false,
    moneda           text        NOT NULL DEFAULT 'MXN'
        CONSTRAINT cotizaciones_moneda_valida CHECK (moneda IN ('MXN', 'USD', 'EUR', 'CAD', 'GBP')),
    tipo_cambio      numeric     NOT NULL DEFAULT 1 CONSTRAINT cotizaciones_tipo_cambio_positivo CHECK (tipo_cambio > 0),
    condiciones      text        CONSTRAINT cotizaciones_condiciones_largo CHECK (char_length(condiciones) <= 2000),
    dias_vigencia    integer     NOT NULL DEFAULT 30
        CONSTRAINT cotizaciones_dias_vigencia_validos CHECK (dias_vigencia BETWEEN 1 AND 365),
    subtotal         numeric     NOT NULL DEFAULT 0,
    descuento        numeric     NOT NULL DEFAULT 0,
    iva              numeric     NOT NULL DEFAULT 0,
    total            numeric     NOT NULL DEFAULT 0,
    creado_en        timestamptz NOT NULL DEFAULT now(),
    reactivada_hasta timestamptz,
    vence_en         timestamptz NOT NULL,
    cobrada_en       timestamptz,
    venta_id         uuid        REFERENCES public.ventas (id),
    actualizado_en   timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT cotizaciones_folio_unico UNIQUE (tenant_id, folio)
);
CREATE INDEX cotizaciones_tenant_fecha ON public.cotizaciones (tenant_id, creado_en DESC);
CREATE INDEX cotizaciones_venta ON public.cotizaciones (venta_id);

CREATE TABLE public.cotizacion_detalle (
    id              uuid    PRIMARY KEY DEFAULT gen_random_uuid(),
    cotizacion_id   uuid    NOT NULL REFERENCES public.cotizaciones (id) ON DELETE CASCADE,
    tenant_id       uuid    NOT NULL REFERENCES public.tenants (id),
    orden           integer NOT NULL,
    producto_id     uuid    REFERENCES public.productos (id) ON DELETE SET NULL,
    servicio_id     uuid    REFERENCES public.servicios (id) ON DELETE SET NULL,
    descripcion     text    NOT NULL CONSTRAINT cotizacion_detalle_descripcion_largo CHECK (char_length(descripcion) <= 200),
    nota            text    CONSTRAINT cotizacion_detalle_nota_largo CHECK (char_length(nota) <= 500),
    cantidad        numeric NOT NULL CONSTRAINT cotizacion_detalle_cantidad_positiva CHECK (cantidad > 0),
    precio_lista    numeric,
    precio_unitario numeric NOT NULL CONSTRAINT cotizacion_detalle_precio_no_negativo CHECK (precio_unitario >= 0),
    descuento       numeric NOT NULL DEFAULT 0
        CONSTRAINT cotizacion_detalle_descuento_valido CHECK (descuento >= 0 AND privado.r2(descuento) <= privado.r2(cantidad::float8 * precio_unitario::float8)),
    CONSTRAINT cotizacion_detalle_orden_unico UNIQUE (cotizacion_id, orden),
    CONSTRAINT cotizacion_detalle_un_articulo CHECK (num_nonnulls(producto_id, servicio_id) <= 1)
);

-- Quotation folio counter per business (taken under a row lock).
CREATE TABLE privado.folios (
    tenant_id    uuid    PRIMARY KEY REFERENCES public.tenants (id),
    ultimo_folio integer NOT NULL DEFAULT 0
);

-- ---------------------------------------------------------------------------------------------
-- Triggers

-- Expiry: local midnight of the creation day plus the days of validity, never before a
-- reactivation's end.
CREATE FUNCTION privado.cotizaciones_vence_en() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_zona text;
BEGIN
    SELECT t.zona_horaria INTO v_zona FROM public.tenants t WHERE t.id = NEW.tenant_id;
    v_zona := coalesce(v_zona, 'America/Mexico_City');
    NEW.vence_en := greatest(
        (((NEW.creado_en AT TIME ZONE v_zona)::date + NEW.dias_vigencia)::timestamp) AT TIME ZONE v_zona,
        NEW.reactivada_hasta);
    NEW.actualizado_en := now();
    RETURN NEW;
END
$$;

-- A charged quotation is not changed by clients (the functions that charge it, or clear the
-- charge when its sale is cancelled, run as the owner).
CREATE FUNCTION privado.cotizaciones_cobrada() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF privado.es_cliente_api() AND OLD.cobrada_en IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cotización ya se cobró; no se puede modificar.';
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER cotizaciones_cobrada BEFORE UPDATE ON public.cotizaciones
    FOR EACH ROW EXECUTE FUNCTION privado.cotizaciones_cobrada();
CREATE TRIGGER cotizaciones_vence_en BEFORE INSERT OR UPDATE ON public.cotizaciones
    FOR EACH ROW EXECUTE FUNCTION privado.cotizaciones_vence_en();
CREATE TRIGGER zz_cotizaciones_negocio BEFORE INSERT OR UPDATE ON public.cotizaciones
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio(
        'sucursal_id:sucursales', 'cliente_id:clientes', 'venta_id:ventas');
CREATE TRIGGER zz_cotizacion_detalle_negocio BEFORE INSERT OR UPDATE ON public.cotizacion_detalle
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio(
        'cotizacion_id:cotizaciones', 'producto_id:productos', 'servicio_id:servicios');
