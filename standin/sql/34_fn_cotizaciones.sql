-- Quotation functions: saving a quotation with its lines, reactivating an expired one, and the
-- periodic job that deletes quotations a week after they expired. The stand-in's clock offset
-- (privado.reloj) moves the "now" of these rules, so tests can let days pass.

-- The stand-in's clock: one row, an offset added to now() by the quotation rules.
CREATE TABLE privado.reloj (
    unico   boolean  PRIMARY KEY DEFAULT true CHECK (unico),
    desfase interval NOT NULL DEFAULT '0'
);
INSERT INTO privado.reloj DEFAULT VALUES;
-- Not for clients: only the stand-in's test hooks change it.
ALTER TABLE privado.reloj ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON privado.reloj FROM PUBLIC;

CREATE FUNCTION privado.ahora() RETURNS timestamptz
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT now() + coalesce((SELECT r.desfase FROM privado.reloj r), '0')
$$;

-- Test hook: moves the stand-in's clock by an offset (0 puts it back).
CREATE FUNCTION privado.fijar_desfase_reloj(p_desfase interval) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = public, pg_temp AS $$
    UPDATE privado.reloj SET desfase = coalesce(p_desfase, '0')
$$;

-- A text of p_datos as stored: NULL for a missing or empty text.
CREATE FUNCTION privado.texto_o_nulo(p_datos jsonb, p_clave text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(p_datos ->> p_clave, '')
$$;

-- Saves a quotation with all its lines in one go: a new one (p_id NULL) gets the business's next
-- folio, the creation time and 30 days of validity; a stored one keeps its id, folio and creation
-- time and has its header and lines replaced. The totals are computed here from the lines.
-- Only the master account or a manager of p_tenant saves, and only that business's quotation,
-- customer and catalog items may be named.
CREATE FUNCTION public.guardar_cotizacion(p_tenant uuid, p_id uuid, p_datos jsonb, p_lineas jsonb) RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_cot      record;
    v_id       uuid;
    v_folio    integer;
    v_moneda   text := coalesce(nullif(p_datos ->> 'moneda', ''), 'MXN');
    v_cambio   numeric;
    v_con_iva  boolean := coalesce((p_datos ->> 'con_iva')::boolean, false);
    v_nombre   text := p_datos ->> 'cliente_nombre';
    v_cliente  uuid := nullif(p_datos ->> 'cliente_id', '')::uuid;
    v_sucursal uuid := nullif(p_datos ->> 'sucursal_id', '')::uuid;
    v_linea    jsonb;
    v_orden    integer := 0;
    v_prod     uuid;
    v_serv     uuid;
    v_cant     numeric;
    v_precio   numeric;
    v_desc     numeric;
    -- The totals are summed in double precision in the order of the lines, as the editor sums them.
    v_subtotal float8 := 0;
    v_descs    float8 := 0;
    v_iva      float8;
BEGIN
    PERFORM privado.exigir_sesion();
    PERFORM privado.exigir_rol(p_tenant, ARRAY['admin', 'gerente'],
                               'Solo el correo maestro o el gerente guardan cotizaciones.');

    IF p_id IS NOT NULL THEN
        SELECT c.tenant_id, c.cobrada_en, c.vence_en INTO v_cot
        FROM public.cotizaciones c WHERE c.id = p_id FOR UPDATE;
        IF NOT FOUND OR v_cot.tenant_id IS DISTINCT FROM p_tenant THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cotización no existe.';
        END IF;
        IF v_cot.cobrada_en IS NOT NULL THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cotización ya se cobró; no se puede modificar.';
        END IF;
        IF v_cot.vence_en < privado.ahora() THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cotización venció; reactívala para editarla.';
        END IF;
    END IF;

    IF v_nombre IS NULL OR trim(v_nombre) = '' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Escribe el nombre del cliente.';
    END IF;
    IF v_moneda NOT IN ('MXN', 'USD', 'EUR', 'CAD', 'GBP') THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Moneda no válida.';
    END IF;
    v_cambio := CASE WHEN v_moneda = 'MXN' THEN 1
                     ELSE privado.numero_documento(p_datos, 'tipo_cambio', 'Escribe el tipo de cambio del día.') END;
    IF v_cambio IS NULL OR v_cambio <= 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Escribe el tipo de cambio del día.';
    END IF;
    IF v_cliente IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM public.clientes c WHERE c.id = v_cliente AND c.tenant_id = p_tenant) THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El cliente no es de este negocio.';
    END IF;
    IF v_sucursal IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM public.sucursales s WHERE s.id = v_sucursal AND s.tenant_id = p_tenant) THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La sucursal no es de este negocio.';
    END IF;
    IF jsonb_typeof(p_lineas) IS DISTINCT FROM 'array' OR jsonb_array_length(p_lineas) = 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Agrega al menos un producto o servicio.';
    END IF;

    -- The lines are checked (and summed) before anything is written.
    FOR v_linea IN SELECT value FROM jsonb_array_elements(p_lineas) LOOP
        v_prod := nullif(v_linea ->> 'producto_id', '')::uuid;
        v_serv := nullif(v_linea ->> 'servicio_id', '')::uuid;
        v_cant := privado.numero_documento(v_linea, 'cantidad',
                                           format('Revisa la cantidad de "%s".', v_linea ->> 'descripcion'));
        v_precio := privado.numero_documento(v_linea, 'precio_unitario',
                                             format('Revisa el precio de "%s".', v_linea ->> 'descripcion'));
        v_desc := coalesce(privado.numero_documento(v_linea, 'descuento',
                               format('Revisa el descuento de "%s".', v_linea ->> 'descripcion')), 0);
        PERFORM privado.numero_documento(v_linea, 'precio_lista',
                                         format('Revisa el precio de "%s".', v_linea ->> 'descripcion'));
        IF v_prod IS NOT NULL AND v_serv IS NOT NULL THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Una línea es producto o servicio, no ambos.';
        END IF;
        IF v_prod IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM public.productos p WHERE p.id = v_prod AND p.tenant_id = p_tenant) THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El producto no es de este negocio.';
        END IF;
        IF v_serv IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM public.servicios s WHERE s.id = v_serv AND s.tenant_id = p_tenant) THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El servicio no es de este negocio.';
        END IF;
        IF v_cant IS NULL OR v_cant <= 0 THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001',
                MESSAGE = format('Revisa la cantidad de "%s".', v_linea ->> 'descripcion');
        END IF;
        IF v_precio IS NULL OR v_precio < 0 THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001',
                MESSAGE = format('Revisa el precio de "%s".', v_linea ->> 'descripcion');
        END IF;
        IF v_desc < 0 OR privado.r2(v_desc) > privado.r2(v_cant::float8 * v_precio::float8) THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001',
                MESSAGE = format('Revisa el descuento de "%s".', v_linea ->> 'descripcion');
        END IF;
        v_subtotal := v_subtotal + v_cant::float8 * v_precio::float8;
        v_descs := v_descs + v_desc::float8;
    END LOOP;
    v_iva := CASE WHEN v_con_iva THEN privado.redondear_centavos((v_subtotal - v_descs) * 0.16::float8) ELSE 0 END;

    IF p_id IS NULL THEN
        INSERT INTO privado.folios (tenant_id, ultimo_folio) VALUES (p_tenant, 1)
        ON CONFLICT (tenant_id) DO UPDATE SET ultimo_folio = privado.folios.ultimo_folio + 1
        RETURNING ultimo_folio INTO v_folio;
        INSERT INTO public.cotizaciones (tenant_id, folio, cliente_nombre, creado_en, vence_en)
        VALUES (p_tenant, v_folio, v_nombre, privado.ahora(), privado.ahora())
        RETURNING id INTO v_id;
    ELSE
        v_id := p_id;
        DELETE FROM public.cotizacion_detalle WHERE cotizacion_id = v_id;
    END IF;

    UPDATE public.cotizaciones SET
        sucursal_id      = v_sucursal,
        cliente_id       = v_cliente,
        cliente_nombre   = v_nombre,
        cliente_telefono = privado.texto_o_nulo(p_datos, 'cliente_telefono'),
        cliente_correo   = privado.texto_o_nulo(p_datos, 'cliente_correo'),
        cliente_rfc      = privado.texto_o_nulo(p_datos, 'cliente_rfc'),
        emisor_rfc       = privado.texto_o_nulo(p_datos, 'emisor_rfc'),
        atendio          = privado.texto_o_nulo(p_datos, 'atendio'),
        con_iva          = v_con_iva,
        moneda           = v_moneda,
        tipo_cambio      = v_cambio,
        condiciones      = privado.texto_o_nulo(p_datos, 'condiciones'),
        subtotal         = privado.r2(v_subtotal),
        descuento        = privado.r2(v_descs),
        iva              = privado.r2(v_iva),
        total            = privado.r2(v_subtotal - v_descs + v_iva)
    WHERE id = v_id;

    FOR v_linea IN SELECT value FROM jsonb_array_elements(p_lineas) LOOP
        v_orden := v_orden + 1;
        INSERT INTO public.cotizacion_detalle (cotizacion_id, tenant_id, orden, producto_id, servicio_id, descripcion,
                                               nota, cantidad, precio_lista, precio_unitario, descuento)
        VALUES (v_id, p_tenant, v_orden, nullif(v_linea ->> 'producto_id', '')::uuid,
                nullif(v_linea ->> 'servicio_id', '')::uuid, coalesce(v_linea ->> 'descripcion', ''),
                privado.texto_o_nulo(v_linea, 'nota'), (v_linea ->> 'cantidad')::numeric,
                (v_linea ->> 'precio_lista')::numeric, (v_linea ->> 'precio_unitario')::numeric,
                coalesce((v_linea ->> 'descuento')::numeric, 0));
    END LOOP;
    RETURN v_id;
END
$$;

-- Makes a quotation valid again for 30 days from now (a later change of its days of validity
-- never shortens that). Only the master account or a manager; never a charged quotation.
CREATE FUNCTION public.reactivar_cotizacion(p_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_cot record;
BEGIN
    PERFORM privado.exigir_sesion();
    SELECT c.tenant_id, c.cobrada_en INTO v_cot FROM public.cotizaciones c WHERE c.id = p_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cotización no existe.';
    END IF;
    PERFORM privado.exigir_rol(v_cot.tenant_id, ARRAY['admin', 'gerente'],
                               'Solo el correo maestro o el gerente reactivan cotizaciones.');
    IF v_cot.cobrada_en IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cotización ya se cobró.';
    END IF;
    UPDATE public.cotizaciones SET reactivada_hasta = privado.ahora() + interval '30 days' WHERE id = p_id;
END
$$;

-- The periodic job: quotations that were never charged go 7 days after they expired (their lines
-- with them). Yields how many went.
CREATE FUNCTION privado.borrar_cotizaciones_vencidas() RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_n integer;
BEGIN
    DELETE FROM public.cotizaciones
    WHERE cobrada_en IS NULL AND vence_en < privado.ahora() - interval '7 days';
    GET DIAGNOSTICS v_n = ROW_COUNT;
    RETURN v_n;
END
$$;

-- Every periodic job of the stand-in; the gateway runs it now and then, tests run it on demand.
CREATE FUNCTION privado.correr_trabajos() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM privado.borrar_cotizaciones_vencidas();
END
$$;

GRANT EXECUTE ON FUNCTION public.guardar_cotizacion(uuid, uuid, jsonb, jsonb),
                          public.reactivar_cotizacion(uuid)
TO authenticated, service_role;
