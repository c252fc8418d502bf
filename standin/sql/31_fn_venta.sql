-- Point-of-sale functions: registering a sale (idempotent by the device-made id), charging a
-- quotation, opening and closing cash shifts, cancelling a sale.

-- A number of the sale document: NULL when the key is absent or null; anything else that is not a
-- JSON number is a malformed document.
CREATE FUNCTION privado.venta_numero(p_obj jsonb, p_clave text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v jsonb := p_obj -> p_clave;
BEGIN
    IF v IS NULL OR jsonb_typeof(v) = 'null' THEN
        RETURN NULL;
    END IF;
    IF jsonb_typeof(v) <> 'number' OR NOT privado.es_finito((v #>> '{}')::numeric) THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La venta no tiene el formato esperado.';
    END IF;
    RETURN (v #>> '{}')::numeric;
END
$$;

-- An id of the sale document: NULL when absent or null; a value that is no uuid is malformed.
CREATE FUNCTION privado.venta_id(p_obj jsonb, p_clave text) RETURNS uuid
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v jsonb := p_obj -> p_clave;
    u uuid;
BEGIN
    IF v IS NULL OR jsonb_typeof(v) = 'null' THEN
        RETURN NULL;
    END IF;
    u := CASE WHEN jsonb_typeof(v) = 'string' THEN privado.uuid_o_nulo(v #>> '{}') END;
    IF u IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La venta no tiene el formato esperado.';
    END IF;
    RETURN u;
END
$$;

-- A text of the sale document: NULL when absent, null or blank.
CREATE FUNCTION privado.venta_texto(p_obj jsonb, p_clave text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE jsonb_typeof(p_obj -> p_clave)
               WHEN 'string' THEN nullif(p_obj ->> p_clave, '')
               WHEN 'number' THEN p_obj ->> p_clave
           END
$$;

-- ---------------------------------------------------------------------------------------------

CREATE FUNCTION public.registrar_venta(p_venta jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    c_formato constant text := 'La venta no tiene el formato esperado.';
    c_ajeno   constant text := 'La venta menciona un artículo, cliente o caja que no es de este negocio.';
    c_activas constant text[] := ARRAY['pendiente', 'confirmada', 'en_curso'];
    c_descuento constant text := 'Solo el correo maestro o el gerente dan descuentos.';

    v_uid          uuid := privado.exigir_sesion();
    v_id           uuid;
    v_sucursal     uuid;
    v_tenant       uuid;
    v_zona         text;
    v_config       jsonb;
    v_previa       record;
    v_insertada    uuid;

    v_caja         uuid;
    v_cliente      uuid;
    v_cli          record;
    v_turno        uuid;
    v_origen       text;
    v_online       boolean;
    v_desde_cola   boolean;
    v_creado       timestamptz;
    v_fecha        date;
    v_obs          text[] := '{}';
    v_negativo_ok  boolean;
    v_gestor       boolean;
    v_cotizacion   uuid;

    -- per line
    l              jsonb;
    v_orden        integer;
    v_producto     uuid;
    v_servicio     uuid;
    v_cita         uuid;
    v_membresia    uuid;
    v_anticipo     uuid;
    v_promocion    uuid;
    v_cm           uuid;
    v_cantidad     numeric;
    v_precio_env   numeric;
    v_desc         numeric;
    v_nota         text;
    v_concepto     text;
    v_nombre       text;
    v_lista        numeric;
    v_precio       numeric;
    v_costo        numeric;
    v_inventariable boolean;
    v_editable     boolean;
    v_promo_activa boolean;
    v_desc_cotizado numeric;
    v_servicio_cubre uuid;
    v_bruto        numeric;
    v_importe      numeric;
    v_desc_linea   numeric;
    v_parte        numeric;
    v_pagado_cita  numeric;
    v_descripcion  text;
    v_cita_previa  text;
    v_sesiones     integer;
    v_item         record;
    v_cm_row       record;
    v_cubre        boolean;
    v_lineas       jsonb := '[]';
    v_existencias  jsonb := '{}';    -- producto_id -> quantity sold of an inventariable product
    v_cm_uso       jsonb := '{}';    -- cliente_membresia_id -> sessions already taken by this sale
    v_altas        jsonb := '[]';    -- memberships sold: {membresia_id, unidades}
    v_citas        jsonb := '[]';    -- appointments charged: ids
    v_lealtad_n    integer;

    -- totals
    v_suma_importes numeric := 0;
    v_suma_desc     numeric := 0;
    v_desc_venta    numeric;
    v_subtotal      numeric;
    v_total         numeric;
    v_descuento     numeric;

    -- payments
    p              jsonb;
    v_pagos_doc    jsonb;
    v_pagos        jsonb := '[]';
    v_metodo       text;
    v_monto        numeric;
    v_pagado       numeric := 0;
    v_efectivo     numeric := 0;
    v_credito_pago numeric := 0;
    v_cambio       numeric;
    v_credito      numeric := 0;
    v_puntos       integer := 0;
    v_stock        record;
    v_existencia   numeric;
BEGIN
    -- Header, business and access -------------------------------------------------------------
    IF p_venta IS NULL OR jsonb_typeof(p_venta) <> 'object' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
    END IF;
    v_id := privado.venta_id(p_venta, 'id');
    v_sucursal := privado.venta_id(p_venta, 'sucursal_id');
    IF v_id IS NULL OR v_sucursal IS NULL OR jsonb_typeof(p_venta -> 'lineas') IS DISTINCT FROM 'array' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
    END IF;

    SELECT s.tenant_id, t.zona_horaria, t.configuracion INTO v_tenant, v_zona, v_config
      FROM public.sucursales s JOIN public.tenants t ON t.id = s.tenant_id
     WHERE s.id = v_sucursal;
    IF NOT FOUND OR privado.mi_rol(v_tenant) IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'No tienes acceso a este negocio.';
    END IF;

    -- One delivery of an id at a time; a later one finds the stored sale and changes nothing.
    PERFORM pg_advisory_xact_lock(hashtextextended('registrar_venta:' || v_id::text, 0));
    SELECT v.tenant_id, v.total, v.cambio INTO v_previa FROM public.ventas v WHERE v.id = v_id;
    IF FOUND THEN
        IF v_previa.tenant_id <> v_tenant THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Esta venta ya se registró en otro negocio.';
        END IF;
        RETURN jsonb_build_object('id', v_id, 'total', v_previa.total, 'cambio', v_previa.cambio, 'duplicada', true);
    END IF;

    -- A register back online delivers its queue at once: a burst of 300 passes, then 2 a second.
    PERFORM privado.limitar_cubeta('registrar_venta:' || v_uid, 300, 2,
                                   'Demasiadas ventas seguidas; se enviarán en unos segundos.', 2, 300);

    v_origen := p_venta ->> 'origen';
    IF v_origen IS NULL OR v_origen NOT IN ('online', 'offline') THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
    END IF;
    v_online := v_origen = 'online';
    v_desde_cola := coalesce(p_venta -> 'desde_cola' = 'true'::jsonb, false);
    -- Only the master account or a manager give discounts; a cashier charges a quotation's.
    v_gestor := privado.mi_rol(v_tenant) IN ('admin', 'gerente');
    v_negativo_ok := coalesce(v_config -> 'permitir_existencia_negativa', 'true'::jsonb) <> 'false'::jsonb;

    BEGIN
        v_creado := (p_venta ->> 'creado_en')::timestamptz;
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
    END;
    IF v_creado IS NULL THEN
        v_creado := now();
    ELSIF v_creado > now() + interval '10 minutes' THEN
        v_creado := now();
        v_obs := v_obs || 'fecha_futura'::text;
    END IF;
    v_fecha := (v_creado AT TIME ZONE v_zona)::date;

    v_desc_venta := coalesce(privado.venta_numero(p_venta, 'descuento_venta'), 0);
    IF v_desc_venta < 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
    END IF;
    IF v_desc_venta > 0 AND NOT v_gestor THEN
        IF v_online THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_descuento;
        END IF;
        v_obs := v_obs || 'descuento_sin_permiso'::text;
    END IF;

    v_cotizacion := privado.venta_id(p_venta, 'cotizacion_id');
    IF v_cotizacion IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM public.cotizaciones c WHERE c.id = v_cotizacion AND c.tenant_id = v_tenant) THEN
        IF v_online THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno;
        END IF;
        v_obs := v_obs || 'cotizacion_ajena'::text;
        v_cotizacion := NULL;
    END IF;
    IF jsonb_array_length(p_venta -> 'lineas') = 0 OR jsonb_array_length(p_venta -> 'lineas') > 1000 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
    END IF;
    IF jsonb_typeof(p_venta -> 'pagos') NOT IN ('array', 'null') THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
    END IF;
    v_pagos_doc := CASE WHEN jsonb_typeof(p_venta -> 'pagos') = 'array' THEN p_venta -> 'pagos' ELSE '[]' END;
    IF jsonb_array_length(v_pagos_doc) > 50 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
    END IF;

    v_caja := privado.venta_id(p_venta, 'caja_id');
    IF v_caja IS NOT NULL THEN
        IF NOT EXISTS (SELECT 1 FROM public.cajas c WHERE c.id = v_caja AND c.tenant_id = v_tenant) THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno;
        END IF;
        -- The shift open when the sale arrives. A share lock makes a cash cut in progress finish first.
        SELECT t.id INTO v_turno FROM public.turnos t
         WHERE t.caja_id = v_caja AND t.estado = 'abierto' FOR SHARE;
    END IF;

    v_cliente := privado.venta_id(p_venta, 'cliente_id');
    IF v_cliente IS NOT NULL THEN
        SELECT c.saldo_credito, c.limite_credito, c.puntos INTO v_cli
          FROM public.clientes c WHERE c.id = v_cliente AND c.tenant_id = v_tenant FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno;
        END IF;
    END IF;

    -- Lines --------------------------------------------------------------------------------------
    FOR l, v_orden IN SELECT e, o::integer FROM jsonb_array_elements(p_venta -> 'lineas') WITH ORDINALITY AS x (e, o) LOOP
        IF jsonb_typeof(l) <> 'object' THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
        END IF;
        v_producto   := privado.venta_id(l, 'producto_id');
        v_servicio   := privado.venta_id(l, 'servicio_id');
        v_cita       := privado.venta_id(l, 'cita_id');
        v_membresia  := privado.venta_id(l, 'membresia_id');
        v_anticipo   := privado.venta_id(l, 'cita_anticipo_id');
        v_promocion  := privado.venta_id(l, 'promocion_id');
        v_cm         := privado.venta_id(l, 'cliente_membresia_id');
        v_cantidad   := privado.venta_numero(l, 'cantidad');
        v_precio_env := privado.venta_numero(l, 'precio_unitario');
        v_desc       := coalesce(privado.venta_numero(l, 'descuento'), 0);
        v_nota       := privado.venta_texto(l, 'nota');
        v_concepto   := privado.venta_texto(l, 'concepto');
        IF num_nonnulls(v_producto, v_servicio, v_cita, v_membresia) > 1
           OR v_cantidad IS NULL OR v_cantidad <= 0
           OR v_precio_env < 0 OR v_desc < 0 THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
        END IF;

        v_lista := NULL; v_costo := NULL; v_inventariable := false; v_servicio_cubre := NULL; v_editable := false;
        v_promo_activa := false;
        v_cita_previa := NULL; v_nombre := NULL;
        IF v_producto IS NOT NULL THEN
            SELECT pr.nombre, pr.precio, pr.costo, pr.inventariable INTO v_item
              FROM public.productos pr WHERE pr.id = v_producto AND pr.tenant_id = v_tenant;
            IF NOT FOUND THEN RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno; END IF;
            v_nombre := v_item.nombre; v_lista := v_item.precio; v_costo := v_item.costo;
            v_inventariable := v_item.inventariable;
        ELSIF v_servicio IS NOT NULL THEN
            SELECT s.nombre, s.precio, s.atributos INTO v_item
              FROM public.servicios s WHERE s.id = v_servicio AND s.tenant_id = v_tenant;
            IF NOT FOUND THEN RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno; END IF;
            v_nombre := v_item.nombre; v_lista := v_item.precio; v_servicio_cubre := v_servicio;
            v_editable := coalesce(v_item.atributos -> 'precio_editable' = 'true'::jsonb, false);
        ELSIF v_membresia IS NOT NULL THEN
            SELECT m.nombre, m.precio INTO v_item
              FROM public.membresias m WHERE m.id = v_membresia AND m.tenant_id = v_tenant;
            IF NOT FOUND THEN RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno; END IF;
            v_nombre := v_item.nombre; v_lista := v_item.precio;
        ELSIF v_cita IS NOT NULL THEN
            SELECT c.estado, c.fecha_inicio, c.servicio_id, s.nombre, s.precio, s.atributos INTO v_item
              FROM public.citas c JOIN public.servicios s ON s.id = c.servicio_id
             WHERE c.id = v_cita AND c.tenant_id = v_tenant
               FOR UPDATE OF c;
            IF NOT FOUND THEN RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno; END IF;
            v_nombre := v_item.nombre || ' ' || to_char(v_item.fecha_inicio AT TIME ZONE v_zona, 'HH24:MI');
            v_lista := v_item.precio; v_servicio_cubre := v_item.servicio_id;
            v_editable := coalesce(v_item.atributos -> 'precio_editable' = 'true'::jsonb, false);
            IF v_item.estado = ANY (c_activas) AND NOT v_citas ? v_cita::text THEN
                v_cita_previa := v_item.estado;
                v_citas := v_citas || to_jsonb(v_cita::text);
            END IF;
        ELSE
            -- A concept line says what it is and what it costs.
            IF v_concepto IS NULL OR v_precio_env IS NULL THEN
                RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
            END IF;
        END IF;
        IF v_anticipo IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM public.citas c WHERE c.id = v_anticipo AND c.tenant_id = v_tenant) THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno;
        END IF;
        IF v_promocion IS NOT NULL THEN
            SELECT pm.tipo, pm.n, pm.activa INTO v_item
              FROM public.promociones pm WHERE pm.id = v_promocion AND pm.tenant_id = v_tenant;
            IF NOT FOUND THEN RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno; END IF;
            v_promo_activa := v_item.activa;
            IF v_item.tipo = 'lealtad' AND v_lealtad_n IS NULL THEN
                v_lealtad_n := coalesce(v_item.n, 0);
            END IF;
        END IF;

        v_descripcion := CASE
            WHEN v_concepto IS NOT NULL AND num_nonnulls(v_producto, v_servicio, v_cita, v_membresia) = 0 THEN v_concepto
            WHEN v_cita IS NOT NULL THEN v_nombre
            ELSE v_nombre || CASE WHEN v_nota IS NOT NULL THEN ' (' || v_nota || ')' ELSE '' END
        END;

        -- A cashier's discount or price change passes only as the program makes them: a promotion's
        -- discount, the price of a service whose price is editable, or the price and discount of
        -- a line of the quotation the sale charges. A queued sale is stored and flagged instead.
        IF NOT v_gestor AND v_cm IS NULL THEN
            v_desc_cotizado := NULL;
            IF v_cotizacion IS NOT NULL THEN
                -- a quotation lends its figures once: not after it was charged
                SELECT max(d.descuento) INTO v_desc_cotizado
                  FROM public.cotizacion_detalle d
                  JOIN public.cotizaciones c ON c.id = d.cotizacion_id AND c.cobrada_en IS NULL
                 WHERE d.cotizacion_id = v_cotizacion
                   AND d.producto_id IS NOT DISTINCT FROM v_producto
                   AND d.servicio_id IS NOT DISTINCT FROM v_servicio
                   AND (v_precio_env IS NULL OR d.precio_unitario = v_precio_env);
            END IF;
            IF v_desc > 0 AND NOT v_promo_activa AND NOT coalesce(v_desc <= v_desc_cotizado, false) THEN
                IF v_online THEN
                    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_descuento;
                END IF;
                v_obs := v_obs || ('descuento_sin_permiso:' || v_orden);
            END IF;
            IF v_precio_env IS DISTINCT FROM v_lista AND v_precio_env IS NOT NULL AND v_nombre IS NOT NULL
               AND NOT v_editable AND v_desc_cotizado IS NULL THEN
                IF v_online THEN
                    RAISE EXCEPTION USING ERRCODE = 'P0001',
                        MESSAGE = format('El precio de "%s" no se puede cambiar.', v_nombre);
                END IF;
                v_obs := v_obs || ('precio_sin_permiso:' || v_orden);
            END IF;
        END IF;

        v_precio := coalesce(v_precio_env, v_lista);
        v_bruto := privado.r2(v_cantidad::float8 * v_precio::float8);
        v_parte := 0;
        v_sesiones := 0;

        IF v_cm IS NOT NULL THEN
            -- Covered by a customer membership: the line costs nothing and takes sessions.
            SELECT cm.cliente_id, cm.estado, cm.fecha_fin, cm.sesiones_restantes, m.servicios_cubiertos INTO v_cm_row
              FROM public.cliente_membresias cm JOIN public.membresias m ON m.id = cm.membresia_id
             WHERE cm.id = v_cm AND cm.tenant_id = v_tenant
               FOR UPDATE OF cm;
            IF NOT FOUND THEN RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_ajeno; END IF;
            v_cubre := v_cm_row.cliente_id = v_cliente
                   AND v_cm_row.estado = 'activa'
                   AND (v_cm_row.fecha_fin IS NULL OR v_cm_row.fecha_fin >= v_fecha)
                   AND (coalesce(cardinality(v_cm_row.servicios_cubiertos), 0) = 0
                        OR v_servicio_cubre = ANY (v_cm_row.servicios_cubiertos))
                   AND (v_cm_row.sesiones_restantes IS NULL
                        OR v_cm_row.sesiones_restantes - coalesce((v_cm_uso ->> v_cm::text)::integer, 0) >= v_cantidad);
            IF NOT coalesce(v_cubre, false) THEN
                IF v_online THEN
                    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La membresía ya no cubre este servicio.';
                END IF;
                v_obs := v_obs || ('membresia_no_cubre:' || v_orden);
            END IF;
            IF v_cm_row.cliente_id = v_cliente AND v_cm_row.sesiones_restantes IS NOT NULL THEN
                v_sesiones := least(ceil(v_cantidad)::integer,
                                    greatest(v_cm_row.sesiones_restantes - coalesce((v_cm_uso ->> v_cm::text)::integer, 0), 0));
                v_cm_uso := v_cm_uso || jsonb_build_object(v_cm::text,
                                coalesce((v_cm_uso ->> v_cm::text)::integer, 0) + v_sesiones);
            END IF;
            v_precio := 0; v_desc_linea := 0; v_importe := 0;
        ELSE
            IF v_desc > v_bruto THEN
                v_desc := v_bruto;   -- the catalog price dropped after the device priced the line
                v_obs := v_obs || ('descuento_recortado:' || v_orden);
            END IF;
            IF v_cita IS NOT NULL THEN
                -- Deposits already paid for this appointment in completed sales come off the line.
                SELECT coalesce(sum(vd.importe), 0) INTO v_pagado_cita
                  FROM public.venta_detalle vd JOIN public.ventas v ON v.id = vd.venta_id
                 WHERE vd.cita_anticipo_id = v_cita AND v.estado = 'completada';
                v_parte := least(greatest(v_pagado_cita, 0), v_bruto - v_desc);
            END IF;
            v_importe := privado.r2(v_bruto::float8 - v_desc::float8 - v_parte::float8);
            v_desc_linea := v_desc + v_parte;
        END IF;

        IF v_producto IS NOT NULL AND v_inventariable THEN
            v_existencias := v_existencias || jsonb_build_object(v_producto::text,
                                coalesce((v_existencias ->> v_producto::text)::numeric, 0) + v_cantidad);
        END IF;

        IF v_membresia IS NOT NULL THEN
            IF ceil(v_cantidad) > 100 THEN
                RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
            END IF;
            IF v_cliente IS NULL THEN
                IF v_online THEN
                    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Para vender una membresía elige un cliente.';
                END IF;
                v_obs := v_obs || ('membresia_sin_cliente:' || v_orden);
            ELSE
                v_altas := v_altas || jsonb_build_object('membresia_id', v_membresia, 'unidades', ceil(v_cantidad)::integer);
            END IF;
        END IF;

        v_suma_importes := v_suma_importes + v_importe;
        v_suma_desc := v_suma_desc + v_desc_linea;
        v_lineas := v_lineas || jsonb_build_object(
            'orden', v_orden, 'producto_id', v_producto, 'servicio_id', v_servicio, 'cita_id', v_cita,
            'membresia_id', v_membresia, 'cliente_membresia_id', v_cm, 'cita_anticipo_id', v_anticipo,
            'promocion_id', v_promocion, 'descripcion', v_descripcion, 'nota', v_nota,
            'cantidad', v_cantidad, 'precio_unitario', v_precio, 'precio_lista', v_lista,
            'anticipo_aplicado', v_parte, 'descuento', v_desc_linea, 'importe', v_importe,
            'costo_unitario', v_costo,
            'existencia_descontada', CASE WHEN v_producto IS NOT NULL AND v_inventariable THEN v_cantidad ELSE 0 END,
            'sesiones_descontadas', v_sesiones, 'cita_estado_previo', v_cita_previa);
    END LOOP;

    -- Totals ---------------------------------------------------------------------------------------
    v_subtotal := privado.r2(v_suma_importes);
    v_desc_venta := least(v_desc_venta, v_subtotal);
    v_total := privado.r2(v_subtotal - v_desc_venta);
    v_descuento := privado.r2(v_suma_desc + v_desc_venta);

    -- Payments -----------------------------------------------------------------------------------
    FOR p, v_orden IN SELECT e, o::integer FROM jsonb_array_elements(v_pagos_doc) WITH ORDINALITY AS x (e, o) LOOP
        IF jsonb_typeof(p) <> 'object' THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
        END IF;
        v_metodo := p ->> 'metodo';
        v_monto := privado.venta_numero(p, 'monto');
        IF v_metodo IS NULL OR v_metodo NOT IN ('efectivo', 'tarjeta', 'transferencia', 'credito')
           OR v_monto IS NULL OR v_monto <= 0 THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = c_formato;
        END IF;
        v_pagado := v_pagado + v_monto;
        IF v_metodo = 'efectivo' THEN v_efectivo := v_efectivo + v_monto; END IF;
        IF v_metodo = 'credito' THEN v_credito_pago := v_credito_pago + v_monto; END IF;
        v_pagos := v_pagos || jsonb_build_object('orden', v_orden, 'metodo', v_metodo, 'monto', v_monto,
                                                 'referencia', privado.venta_texto(p, 'referencia'));
    END LOOP;
    v_pagado := privado.r2(v_pagado);
    v_cambio := privado.r2(greatest(0, least(v_pagado - v_total, v_efectivo)));
    IF v_pagado < v_total THEN
        v_obs := v_obs || 'pago_incompleto'::text;
    END IF;

    -- Credit ---------------------------------------------------------------------------------------
    v_credito := least(v_credito_pago, v_total);
    IF v_credito > 0 THEN
        IF v_cliente IS NULL THEN
            IF v_online THEN
                RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Para vender a crédito elige un cliente.';
            END IF;
            v_obs := v_obs || 'credito_sin_cliente'::text;
            v_credito := 0;
        ELSIF v_cli.saldo_credito + v_credito > v_cli.limite_credito THEN
            IF v_online THEN
                IF v_cli.limite_credito = 0 THEN
                    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Este cliente no tiene crédito autorizado.';
                END IF;
                RAISE EXCEPTION USING ERRCODE = 'P0001',
                    MESSAGE = format('Con esta venta el cliente pasaría su límite de crédito (debe %s de %s).',
                                     privado.dinero_texto(v_cli.saldo_credito), privado.dinero_texto(v_cli.limite_credito));
            END IF;
            v_obs := v_obs || 'limite_credito_excedido'::text;
        END IF;
    END IF;

    -- Loyalty: a reward spends its visits; any other sale to a customer counts one visit.
    IF v_cliente IS NOT NULL THEN
        v_puntos := CASE WHEN v_lealtad_n IS NOT NULL THEN -least(v_lealtad_n, v_cli.puntos) ELSE 1 END;
    END IF;

    -- Stock rule (checked under row locks before anything is written) ------------------------
    FOR v_stock IN SELECT key::uuid AS producto_id, value::numeric AS cantidad
                     FROM jsonb_each_text(v_existencias) ORDER BY key LOOP
        SELECT i.existencia INTO v_existencia FROM public.inventario i
         WHERE i.producto_id = v_stock.producto_id AND i.sucursal_id = v_sucursal FOR UPDATE;
        IF coalesce(v_existencia, 0) < v_stock.cantidad AND NOT v_negativo_ok THEN
            IF v_online THEN
                RAISE EXCEPTION USING ERRCODE = 'P0001',
                    MESSAGE = format('No hay existencia suficiente de "%s".',
                                     (SELECT pr.nombre FROM public.productos pr WHERE pr.id = v_stock.producto_id));
            END IF;
            v_obs := v_obs || ('existencia_negativa:' || v_stock.producto_id);
        END IF;
    END LOOP;

    -- Writes -------------------------------------------------------------------------------------
    INSERT INTO public.ventas (id, tenant_id, sucursal_id, caja_id, turno_id, cliente_id, usuario_id, origen,
                               desde_cola, creado_en, subtotal, descuento_venta, descuento, total, pagado, cambio,
                               observaciones, credito_cargado, puntos_cambio, cotizacion_id)
    VALUES (v_id, v_tenant, v_sucursal, v_caja, v_turno, v_cliente, v_uid, v_origen,
            v_desde_cola, v_creado, v_subtotal, v_desc_venta, v_descuento, v_total, v_pagado, v_cambio,
            v_obs, v_credito, v_puntos, v_cotizacion)
    ON CONFLICT (id) DO NOTHING
    RETURNING id INTO v_insertada;
    IF v_insertada IS NULL THEN
        -- Stored meanwhile by a delivery that did not take the lock: nothing has been written yet.
        SELECT v.tenant_id, v.total, v.cambio INTO v_previa FROM public.ventas v WHERE v.id = v_id;
        IF v_previa.tenant_id <> v_tenant THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Esta venta ya se registró en otro negocio.';
        END IF;
        RETURN jsonb_build_object('id', v_id, 'total', v_previa.total, 'cambio', v_previa.cambio, 'duplicada', true);
    END IF;

    INSERT INTO public.venta_detalle (venta_id, tenant_id, orden, producto_id, servicio_id, cita_id, membresia_id,
                                      cliente_membresia_id, cita_anticipo_id, promocion_id, descripcion, nota,
                                      cantidad, precio_unitario, precio_lista, anticipo_aplicado, descuento, importe,
                                      costo_unitario, existencia_descontada, sesiones_descontadas, cita_estado_previo)
    SELECT v_id, v_tenant, x.orden, x.producto_id, x.servicio_id, x.cita_id, x.membresia_id,
           x.cliente_membresia_id, x.cita_anticipo_id, x.promocion_id, x.descripcion, x.nota,
           x.cantidad, x.precio_unitario, x.precio_lista, x.anticipo_aplicado, x.descuento, x.importe,
           x.costo_unitario, x.existencia_descontada, x.sesiones_descontadas, x.cita_estado_previo
      FROM jsonb_to_recordset(v_lineas) AS x (
           orden integer, producto_id uuid, servicio_id uuid, cita_id uuid, membresia_id uuid,
           cliente_membresia_id uuid, cita_anticipo_id uuid, promocion_id uuid, descripcion text, nota text,
           cantidad numeric, precio_unitario numeric, precio_lista numeric, anticipo_aplicado numeric,
           descuento numeric, importe numeric, costo_unitario numeric, existencia_descontada numeric,
           sesiones_descontadas integer, cita_estado_previo text)
     ORDER BY x.orden;

    INSERT INTO public.venta_pagos (venta_id, tenant_id, orden, metodo, monto, referencia)
    SELECT v_id, v_tenant, x.orden, x.metodo, x.monto, x.referencia
      FROM jsonb_to_recordset(v_pagos) AS x (orden integer, metodo text, monto numeric, referencia text)
     ORDER BY x.orden;

    -- Stock of the branch (the row is made at 0 when missing). Sales write no stock movement.
    INSERT INTO public.inventario AS i (producto_id, sucursal_id, tenant_id, existencia, actualizado_en)
    SELECT key::uuid, v_sucursal, v_tenant, -value::numeric, clock_timestamp()
      FROM jsonb_each_text(v_existencias)
    ON CONFLICT (producto_id, sucursal_id) DO UPDATE
        SET existencia = i.existencia + excluded.existencia, actualizado_en = clock_timestamp();

    IF v_cliente IS NOT NULL AND (v_credito <> 0 OR v_puntos <> 0) THEN
        UPDATE public.clientes
           SET saldo_credito = saldo_credito + v_credito,
               puntos = greatest(puntos + v_puntos, 0)
         WHERE id = v_cliente;
    END IF;

    -- Sessions taken from covering memberships; a membership left without sessions is used up.
    UPDATE public.cliente_membresias cm
       SET sesiones_restantes = cm.sesiones_restantes - u.value::integer,
           estado = CASE WHEN cm.sesiones_restantes - u.value::integer = 0 AND cm.estado = 'activa'
                         THEN 'agotada' ELSE cm.estado END
      FROM jsonb_each_text(v_cm_uso) AS u
     WHERE cm.id = u.key::uuid AND u.value::integer > 0;

    -- Memberships sold: one per unit, valid from the sale's local day.
    INSERT INTO public.cliente_membresias (tenant_id, cliente_id, membresia_id, venta_id, estado, fecha_inicio,
                                           fecha_fin, sesiones_restantes)
    SELECT v_tenant, v_cliente, m.id, v_id, 'activa', v_fecha,
           CASE WHEN m.duracion_dias IS NOT NULL THEN v_fecha + m.duracion_dias - 1 END,
           CASE WHEN m.tipo = 'sesiones' THEN m.sesiones_incluidas END
      FROM jsonb_to_recordset(v_altas) AS a (membresia_id uuid, unidades integer)
      JOIN public.membresias m ON m.id = a.membresia_id
      CROSS JOIN LATERAL generate_series(1, a.unidades) AS g (n);

    -- Appointments charged by the sale are done.
    UPDATE public.citas c SET estado = 'completada'
     WHERE c.id IN (SELECT value::uuid FROM jsonb_array_elements_text(v_citas))
       AND c.estado = ANY (c_activas);

    RETURN jsonb_build_object('id', v_id, 'total', v_total, 'cambio', v_cambio, 'duplicada', false);
END
$$;

-- ---------------------------------------------------------------------------------------------

CREATE FUNCTION public.marcar_cotizacion_cobrada(p_id uuid, p_venta uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid uuid := privado.exigir_sesion();
    v_cot record;
    v_venta record;
BEGIN
    SELECT c.tenant_id, c.cobrada_en, c.venta_id INTO v_cot FROM public.cotizaciones c WHERE c.id = p_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cotización no existe.';
    END IF;
    PERFORM privado.exigir_rol(v_cot.tenant_id, NULL);
    SELECT v.estado, v.cotizacion_id INTO v_venta
      FROM public.ventas v WHERE v.id = p_venta AND v.tenant_id = v_cot.tenant_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La venta no existe.';
    END IF;
    -- Only the completed sale that charged this quotation marks it (and so one sale, one quotation).
    IF v_venta.estado <> 'completada' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La venta está cancelada.';
    END IF;
    IF v_venta.cotizacion_id IS DISTINCT FROM p_id THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Esta venta no cobró esta cotización.';
    END IF;
    IF v_cot.cobrada_en IS NOT NULL THEN
        IF v_cot.venta_id IS NOT DISTINCT FROM p_venta THEN
            RETURN;   -- charged by this very sale already
        END IF;
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cotización ya estaba cobrada.';
    END IF;
    UPDATE public.cotizaciones SET cobrada_en = now(), venta_id = p_venta WHERE id = p_id;
END
$$;

CREATE FUNCTION public.abrir_turno(p_caja_id uuid, p_fondo_inicial numeric) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid  uuid := privado.exigir_sesion();
    v_caja record;
BEGIN
    SELECT c.tenant_id, c.sucursal_id, c.activo INTO v_caja FROM public.cajas c WHERE c.id = p_caja_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Esta caja no existe o está desactivada.';
    END IF;
    PERFORM privado.exigir_rol(v_caja.tenant_id, NULL);
    IF NOT v_caja.activo THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Esta caja no existe o está desactivada.';
    END IF;
    PERFORM privado.exigir_finito(p_fondo_inicial, 'El fondo inicial');
    IF p_fondo_inicial IS NULL OR p_fondo_inicial < 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El fondo inicial no puede ser negativo.';
    END IF;
    BEGIN
        INSERT INTO public.turnos (tenant_id, sucursal_id, caja_id, estado, abierto_en, abierto_por, fondo_inicial)
        VALUES (v_caja.tenant_id, v_caja.sucursal_id, p_caja_id, 'abierto', now(), v_uid, p_fondo_inicial);
    EXCEPTION WHEN unique_violation THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Esta caja ya tiene un turno abierto.';
    END;
END
$$;

-- Cash cut. Money figures are numbers, counts integers; the payment methods keep the order
-- efectivo, tarjeta, transferencia, credito (json, not jsonb, so the order survives).
CREATE FUNCTION public.cerrar_turno(p_turno_id uuid, p_efectivo_contado numeric) RETURNS json
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid       uuid := privado.exigir_sesion();
    v_turno     public.turnos;
    v_ventas    integer;
    v_canceladas integer;
    v_total     numeric;
    v_cambios   numeric;
    v_desc_ventas numeric;
    v_ganancia  numeric;
    v_pagos     json;
    v_efectivo  numeric;
    v_abonos    numeric;
    v_esperado  numeric;
    v_contado   numeric;
    v_diferencia numeric;
    v_resumen   json;
BEGIN
    SELECT * INTO v_turno FROM public.turnos t WHERE t.id = p_turno_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Este turno no existe.';
    END IF;
    PERFORM privado.exigir_rol(v_turno.tenant_id, NULL);
    IF v_turno.estado <> 'abierto' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Este turno ya está cerrado.';
    END IF;
    PERFORM privado.exigir_finito(p_efectivo_contado, 'El efectivo contado');
    IF p_efectivo_contado IS NULL OR p_efectivo_contado < 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El efectivo contado no puede ser negativo.';
    END IF;

    SELECT count(*) FILTER (WHERE v.estado = 'completada')::integer,
           count(*) FILTER (WHERE v.estado = 'cancelada')::integer,
           coalesce(sum(v.total) FILTER (WHERE v.estado = 'completada'), 0),
           coalesce(sum(v.cambio) FILTER (WHERE v.estado = 'completada'), 0),
           coalesce(sum(v.descuento_venta) FILTER (WHERE v.estado = 'completada'), 0)
      INTO v_ventas, v_canceladas, v_total, v_cambios, v_desc_ventas
      FROM public.ventas v WHERE v.turno_id = p_turno_id;

    -- Estimated profit: line totals less product cost less sale discounts.
    SELECT coalesce(sum(vd.importe::float8 - vd.cantidad::float8 * coalesce(vd.costo_unitario, 0)::float8), 0)
           - v_desc_ventas::float8
      INTO v_ganancia
      FROM public.venta_detalle vd JOIN public.ventas v ON v.id = vd.venta_id
     WHERE v.turno_id = p_turno_id AND v.estado = 'completada';

    WITH por_metodo AS (
        SELECT vp.metodo, sum(vp.monto) AS monto
          FROM public.venta_pagos vp JOIN public.ventas v ON v.id = vp.venta_id
         WHERE v.turno_id = p_turno_id AND v.estado = 'completada'
         GROUP BY vp.metodo
    )
    SELECT json_object_agg(m.metodo,
                           privado.r2(CASE WHEN m.metodo = 'efectivo' THEN m.monto - v_cambios ELSE m.monto END)
                           ORDER BY array_position(ARRAY['efectivo', 'tarjeta', 'transferencia', 'credito'], m.metodo)),
           coalesce(sum(m.monto) FILTER (WHERE m.metodo = 'efectivo'), 0) - v_cambios
      INTO v_pagos, v_efectivo
      FROM por_metodo m;
    v_efectivo := coalesce(v_efectivo, 0);
    IF v_pagos IS NULL THEN
        v_efectivo := 0;
    END IF;

    SELECT coalesce(sum(a.monto), 0) INTO v_abonos FROM privado.abonos a WHERE a.turno_id = p_turno_id;

    v_esperado := privado.r2(v_turno.fondo_inicial + v_efectivo + v_abonos);
    v_contado := privado.r2(p_efectivo_contado);
    v_diferencia := privado.r2(v_contado - v_esperado);
    v_resumen := json_build_object(
        'ventas', v_ventas,
        'canceladas', v_canceladas,
        'total_vendido', privado.r2(v_total),
        'pagos_por_metodo', coalesce(v_pagos, '{}'::json),
        'ganancia_estimada', privado.r2(v_ganancia));

    UPDATE public.turnos
       SET estado = 'cerrado', cerrado_en = now(), cerrado_por = v_uid,
           efectivo_contado = v_contado, efectivo_esperado = v_esperado, diferencia = v_diferencia,
           resumen = v_resumen::jsonb
     WHERE id = p_turno_id;

    RETURN json_build_object(
        'resumen', v_resumen,
        'efectivo_esperado', v_esperado,
        'efectivo_contado', v_contado,
        'diferencia', v_diferencia);
END
$$;

-- Cancels a completed sale and undoes what registering it did.
CREATE FUNCTION public.cancelar_venta(p_venta_id uuid, p_motivo text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid    uuid := privado.exigir_sesion();
    v_venta  public.ventas;
    v_motivo text := btrim(p_motivo);
    v_cita   uuid;
BEGIN
    SELECT * INTO v_venta FROM public.ventas v WHERE v.id = p_venta_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La venta no existe.';
    END IF;
    PERFORM privado.exigir_rol(v_venta.tenant_id, ARRAY['admin', 'gerente'],
                               'Solo el correo maestro o el gerente cancelan ventas.');
    IF v_motivo IS NULL OR v_motivo = '' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Escribe el motivo.';
    END IF;
    IF v_venta.estado <> 'completada' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La venta ya estaba cancelada.';
    END IF;
    -- What the customer already paid on account of this credit sale would leave the balance below
    -- zero (more usable credit than the limit gives); that money is settled in person, not here.
    IF v_venta.cliente_id IS NOT NULL AND v_venta.credito_cargado > 0
       AND (SELECT c.saldo_credito FROM public.clientes c WHERE c.id = v_venta.cliente_id FOR UPDATE)
           < v_venta.credito_cargado THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001',
            MESSAGE = 'El cliente ya abonó parte de esta venta a crédito; devuélvele lo abonado antes de cancelarla.';
    END IF;

    UPDATE public.ventas
       SET estado = 'cancelada', motivo_cancelacion = v_motivo, cancelada_en = now(), cancelada_por = v_uid
     WHERE id = p_venta_id;

    -- Credit and loyalty visits back.
    IF v_venta.cliente_id IS NOT NULL AND (v_venta.credito_cargado <> 0 OR v_venta.puntos_cambio <> 0) THEN
        UPDATE public.clientes
           SET saldo_credito = saldo_credito - v_venta.credito_cargado,
               puntos = greatest(puntos - v_venta.puntos_cambio, 0)
         WHERE id = v_venta.cliente_id;
    END IF;

    -- Sessions back to the memberships that covered lines.
    UPDATE public.cliente_membresias cm
       SET sesiones_restantes = cm.sesiones_restantes + s.sesiones,
           estado = CASE WHEN cm.estado = 'agotada' THEN 'activa' ELSE cm.estado END
      FROM (SELECT vd.cliente_membresia_id, sum(vd.sesiones_descontadas)::integer AS sesiones
              FROM public.venta_detalle vd
             WHERE vd.venta_id = p_venta_id AND vd.cliente_membresia_id IS NOT NULL AND vd.sesiones_descontadas > 0
             GROUP BY vd.cliente_membresia_id) AS s
     WHERE cm.id = s.cliente_membresia_id;

    -- Memberships the sale sold.
    UPDATE public.cliente_membresias SET estado = 'cancelada' WHERE venta_id = p_venta_id;

    -- Appointments the sale completed are pending again, unless their slot was booked meanwhile
    -- (then they stay as they are rather than blocking the cancellation).
    FOR v_cita IN SELECT vd.cita_id FROM public.venta_detalle vd
                   WHERE vd.venta_id = p_venta_id AND vd.cita_estado_previo IS NOT NULL LOOP
        BEGIN
            UPDATE public.citas SET estado = 'pendiente' WHERE id = v_cita AND estado = 'completada';
        EXCEPTION WHEN exclusion_violation THEN
            NULL;
        END;
    END LOOP;

    -- Stock back (last, as registering takes these locks last too).
    INSERT INTO public.inventario AS i (producto_id, sucursal_id, tenant_id, existencia, actualizado_en)
    SELECT vd.producto_id, v_venta.sucursal_id, v_venta.tenant_id, sum(vd.existencia_descontada), clock_timestamp()
      FROM public.venta_detalle vd
     WHERE vd.venta_id = p_venta_id AND vd.producto_id IS NOT NULL AND vd.existencia_descontada <> 0
     GROUP BY vd.producto_id
    ON CONFLICT (producto_id, sucursal_id) DO UPDATE
        SET existencia = i.existencia + excluded.existencia, actualizado_en = clock_timestamp();

    -- A quotation charged by this sale can be charged again.
    UPDATE public.cotizaciones SET cobrada_en = NULL, venta_id = NULL WHERE venta_id = p_venta_id;
END
$$;
