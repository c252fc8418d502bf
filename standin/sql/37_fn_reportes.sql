-- Reports of a period (sales, promotions used, detail), a period's expenses, and the daily export
-- counter. Days, hours and months are the business's local ones; a period is p_desde..p_hasta,
-- both included. Only completed sales count.

-- The business's time zone.
CREATE FUNCTION privado.zona_negocio(p_tenant uuid) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT coalesce((SELECT t.zona_horaria FROM public.tenants t WHERE t.id = p_tenant), 'America/Mexico_City')
$$;

-- The completed sales of a business between two instants, with their local day and hour.
CREATE FUNCTION privado.ventas_periodo(p_tenant uuid, p_inicio timestamptz, p_fin timestamptz, p_zona text)
RETURNS TABLE (id uuid, dia date, hora integer, total numeric, cambio numeric, descuento_venta numeric,
               usuario_id uuid, cliente_id uuid)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT v.id, (v.creado_en AT TIME ZONE p_zona)::date, extract(hour FROM v.creado_en AT TIME ZONE p_zona)::integer,
           v.total, v.cambio, v.descuento_venta, v.usuario_id, v.cliente_id
      FROM public.ventas v
     WHERE v.tenant_id = p_tenant AND v.creado_en >= p_inicio AND v.creado_en < p_fin AND v.estado = 'completada'
$$;

-- Refuses a period without both ends, reversed, or longer than 367 days.
CREATE FUNCTION privado.exigir_periodo(p_desde date, p_hasta date) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_desde IS NULL OR p_hasta IS NULL OR p_hasta < p_desde THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Elige un periodo válido.';
    END IF;
    IF p_hasta - p_desde > 366 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001',
            MESSAGE = 'Un reporte puede abarcar hasta 12 meses. Elige un periodo más corto.';
    END IF;
END
$$;

-- The checks every report makes (a session, a manager of the business, a valid period) and the
-- period's local bounds: from the business's midnight of p_desde to that of the day after p_hasta.
CREATE FUNCTION privado.abrir_reporte(p_tenant uuid, p_desde date, p_hasta date,
                                      OUT zona text, OUT inicio timestamptz, OUT fin timestamptz)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM privado.exigir_sesion();
    PERFORM privado.exigir_rol(p_tenant, ARRAY['admin', 'gerente'],
                               'Solo el correo maestro o el gerente ven los reportes.');
    PERFORM privado.exigir_periodo(p_desde, p_hasta);
    zona := privado.zona_negocio(p_tenant);
    inicio := p_desde::timestamp AT TIME ZONE zona;
    fin := (p_hasta + 1)::timestamp AT TIME ZONE zona;
END
$$;

-- The expenses of a period: the daily expenses and supply purchases of its days, the stock
-- purchases with a cost, and each monthly expense version in force in a month of the period,
-- counted for the share of that month's days that lie in the period (a whole month counts whole).
CREATE FUNCTION privado.egresos_periodo(p_tenant uuid, p_desde date, p_hasta date) RETURNS numeric
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_zona   text := privado.zona_negocio(p_tenant);
    v_inicio timestamptz := p_desde::timestamp AT TIME ZONE v_zona;
    v_fin    timestamptz := (p_hasta + 1)::timestamp AT TIME ZONE v_zona;
    v_dia    numeric;
    v_insumo numeric;
    v_compra numeric;
    v_mes    numeric;
BEGIN
    SELECT coalesce(sum(g.monto), 0) INTO v_dia
      FROM public.gastos_dia g
     WHERE g.tenant_id = p_tenant AND g.creado_en >= v_inicio AND g.creado_en < v_fin;
    SELECT coalesce(sum(c.monto), 0) INTO v_insumo
      FROM public.compras_insumos c
     WHERE c.tenant_id = p_tenant AND c.creado_en >= v_inicio AND c.creado_en < v_fin;
    SELECT coalesce(sum(m.cantidad * m.costo_unitario), 0) INTO v_compra
      FROM public.movimientos_inventario m
     WHERE m.tenant_id = p_tenant AND m.tipo = 'compra' AND m.costo_unitario IS NOT NULL
       AND m.creado_en >= v_inicio AND m.creado_en < v_fin;
    WITH meses AS (
        SELECT mes::date AS primero, (mes + interval '1 month' - interval '1 day')::date AS ultimo
          FROM generate_series(date_trunc('month', p_desde::timestamp), date_trunc('month', p_hasta::timestamp),
                               interval '1 month') AS mes
    )
    SELECT coalesce(sum(g.monto * ((least(ms.ultimo, p_hasta) - greatest(ms.primero, p_desde) + 1)::numeric
                                   / (ms.ultimo - ms.primero + 1))), 0)
      INTO v_mes
      FROM meses ms
      JOIN public.gastos_mensuales g
        ON g.tenant_id = p_tenant AND g.desde <= ms.ultimo AND (g.hasta IS NULL OR g.hasta >= ms.primero);
    RETURN privado.r2(v_dia + v_insumo + v_compra + v_mes);
END
$$;

CREATE FUNCTION public.reporte_ventas(p_tenant_id uuid, p_desde date, p_hasta date) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_zona     text;
    v_inicio   timestamptz;
    v_fin      timestamptz;
    v_total    numeric;
    v_tickets  integer;
    v_desc     numeric;
    v_cambios  numeric;
    v_ganancia numeric;
    v_membres  numeric;
    v_por_dia  json;
    v_metodo   json;
    v_top      json;
    v_citas    json;
BEGIN
    SELECT r.zona, r.inicio, r.fin INTO v_zona, v_inicio, v_fin FROM privado.abrir_reporte(p_tenant_id, p_desde, p_hasta) r;

    SELECT coalesce(sum(r.total), 0), count(*)::integer, coalesce(sum(r.descuento_venta), 0),
           coalesce(sum(r.cambio), 0)
      INTO v_total, v_tickets, v_desc, v_cambios
      FROM privado.ventas_periodo(p_tenant_id, v_inicio, v_fin, v_zona) r;

    -- Estimated profit as at the cash cut: line amounts less product cost less sale discounts, summed
    -- exactly and rounded once as the register rounds.
    SELECT coalesce(sum(vd.importe - vd.cantidad * coalesce(vd.costo_unitario, 0)), 0) - v_desc,
           coalesce(sum(vd.importe) FILTER (WHERE vd.membresia_id IS NOT NULL), 0)
      INTO v_ganancia, v_membres
      FROM privado.ventas_periodo(p_tenant_id, v_inicio, v_fin, v_zona) r JOIN public.venta_detalle vd ON vd.venta_id = r.id;

    SELECT json_agg(json_build_object('dia', to_char(d.dia, 'YYYY-MM-DD'),
                                      'tickets', coalesce(s.tickets, 0),
                                      'total', privado.r2(coalesce(s.total, 0)))
                    ORDER BY d.dia)
      INTO v_por_dia
      FROM generate_series(p_desde::timestamp, p_hasta::timestamp, interval '1 day') AS g(d0)
      CROSS JOIN LATERAL (SELECT g.d0::date AS dia) AS d
      LEFT JOIN (SELECT r.dia, count(*)::integer AS tickets, sum(r.total) AS total
                   FROM privado.ventas_periodo(p_tenant_id, v_inicio, v_fin, v_zona) r GROUP BY r.dia) AS s ON s.dia = d.dia;

    WITH pagos AS (
        SELECT vp.metodo, sum(vp.monto) AS monto
          FROM privado.ventas_periodo(p_tenant_id, v_inicio, v_fin, v_zona) r JOIN public.venta_pagos vp ON vp.venta_id = r.id
         GROUP BY vp.metodo
    )
    SELECT json_object_agg(p.metodo,
                           privado.r2(CASE WHEN p.metodo = 'efectivo' THEN p.monto - v_cambios ELSE p.monto END)
                           ORDER BY array_position(ARRAY['efectivo', 'tarjeta', 'transferencia', 'credito'], p.metodo))
      INTO v_metodo
      FROM pagos p;

    SELECT json_agg(json_build_object('descripcion', t.descripcion, 'cantidad', trim_scale(round(t.cantidad, 3)),
                                      'importe', privado.r2(t.importe))
                    ORDER BY t.importe DESC, t.descripcion)
      INTO v_top
      FROM (SELECT vd.descripcion, sum(vd.cantidad) AS cantidad, sum(vd.importe) AS importe
              FROM privado.ventas_periodo(p_tenant_id, v_inicio, v_fin, v_zona) r JOIN public.venta_detalle vd ON vd.venta_id = r.id
             GROUP BY vd.descripcion
             ORDER BY sum(vd.importe) DESC, vd.descripcion
             LIMIT 10) AS t;

    SELECT json_build_object('completadas', count(*) FILTER (WHERE c.estado = 'completada')::integer,
                             'total', count(*)::integer,
                             'no_show', count(*) FILTER (WHERE c.estado = 'no_show')::integer)
      INTO v_citas
      FROM public.citas c
     WHERE c.tenant_id = p_tenant_id AND c.fecha_inicio >= v_inicio AND c.fecha_inicio < v_fin
       AND c.estado <> 'cancelada';

    RETURN json_build_object(
        'total', privado.r2(v_total),
        'tickets', v_tickets,
        'ganancia', privado.r2(v_ganancia),
        'membresias_vendidas', privado.r2(v_membres),
        'por_dia', coalesce(v_por_dia, '[]'::json),
        'por_metodo', coalesce(v_metodo, '{}'::json),
        'top', coalesce(v_top, '[]'::json),
        'citas', v_citas);
END
$$;

CREATE FUNCTION public.reporte_promociones(p_tenant_id uuid, p_desde date, p_hasta date) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_zona   text;
    v_inicio timestamptz;
    v_fin    timestamptz;
    v_lista  jsonb;
BEGIN
    SELECT r.zona, r.inicio, r.fin INTO v_zona, v_inicio, v_fin FROM privado.abrir_reporte(p_tenant_id, p_desde, p_hasta) r;

    SELECT jsonb_agg(jsonb_build_object('nombre', p.nombre, 'ventas', u.ventas, 'descuento', privado.r2(u.descuento))
                     ORDER BY u.descuento DESC, p.nombre)
      INTO v_lista
      FROM (SELECT vd.promocion_id, count(DISTINCT v.id)::integer AS ventas,
                   sum(vd.descuento - vd.anticipo_aplicado) AS descuento
              FROM public.ventas v JOIN public.venta_detalle vd ON vd.venta_id = v.id
             WHERE v.tenant_id = p_tenant_id AND v.creado_en >= v_inicio AND v.creado_en < v_fin
               AND v.estado = 'completada' AND vd.promocion_id IS NOT NULL
             GROUP BY vd.promocion_id) AS u
      JOIN public.promociones p ON p.id = u.promocion_id;
    RETURN coalesce(v_lista, '[]'::jsonb);
END
$$;

CREATE FUNCTION public.reporte_detalle(p_tenant_id uuid, p_desde date, p_hasta date) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_zona     text;
    v_inicio   timestamptz;
    v_fin      timestamptz;
    v_por_hora jsonb;
    v_cajeros  jsonb;
    v_clientes jsonb;
    v_credito  jsonb;
    v_deuda    numeric;
    v_valor    numeric;
BEGIN
    SELECT r.zona, r.inicio, r.fin INTO v_zona, v_inicio, v_fin FROM privado.abrir_reporte(p_tenant_id, p_desde, p_hasta) r;

    SELECT jsonb_agg(jsonb_build_object('hora', h.hora, 'tickets', h.tickets, 'total', privado.r2(h.total))
                     ORDER BY h.hora)
      INTO v_por_hora
      FROM (SELECT r.hora, count(*)::integer AS tickets, sum(r.total) AS total
              FROM privado.ventas_periodo(p_tenant_id, v_inicio, v_fin, v_zona) r GROUP BY r.hora) AS h;

    SELECT jsonb_agg(jsonb_build_object('cajero', k.cajero, 'tickets', k.tickets, 'total', privado.r2(k.total))
                     ORDER BY k.total DESC, k.cajero)
      INTO v_cajeros
      FROM (SELECT coalesce(nullif(btrim(u.raw_user_meta_data ->> 'nombre'), ''), u.email, 'Sin nombre') AS cajero,
                   count(*)::integer AS tickets, sum(r.total) AS total
              FROM privado.ventas_periodo(p_tenant_id, v_inicio, v_fin, v_zona) r LEFT JOIN auth.users u ON u.id = r.usuario_id
             GROUP BY r.usuario_id, u.raw_user_meta_data ->> 'nombre', u.email) AS k;

    SELECT jsonb_agg(jsonb_build_object('nombre', c.nombre, 'compras', c.compras, 'total', privado.r2(c.total))
                     ORDER BY c.total DESC, c.nombre)
      INTO v_clientes
      FROM (SELECT cl.nombre, count(*)::integer AS compras, sum(r.total) AS total
              FROM privado.ventas_periodo(p_tenant_id, v_inicio, v_fin, v_zona) r JOIN public.clientes cl ON cl.id = r.cliente_id
             GROUP BY cl.id, cl.nombre
             ORDER BY sum(r.total) DESC, cl.nombre
             LIMIT 10) AS c;

    SELECT coalesce(sum(c.saldo_credito), 0),
           jsonb_agg(jsonb_strip_nulls(jsonb_build_object('nombre', c.nombre, 'telefono', c.telefono,
                                                          'saldo', privado.r2(c.saldo_credito),
                                                          'limite', privado.r2(c.limite_credito)))
                     ORDER BY c.saldo_credito DESC, c.nombre)
      INTO v_deuda, v_credito
      FROM public.clientes c
     WHERE c.tenant_id = p_tenant_id AND c.saldo_credito > 0;

    SELECT coalesce(sum(i.existencia * p.costo), 0)
      INTO v_valor
      FROM public.inventario i JOIN public.productos p ON p.id = i.producto_id
     WHERE i.tenant_id = p_tenant_id AND p.activo AND p.inventariable AND i.existencia > 0
       AND p.costo IS NOT NULL;

    RETURN jsonb_build_object(
        'por_hora', coalesce(v_por_hora, '[]'::jsonb),
        'por_cajero', coalesce(v_cajeros, '[]'::jsonb),
        'egresos', privado.egresos_periodo(p_tenant_id, p_desde, p_hasta),
        'clientes_top', coalesce(v_clientes, '[]'::jsonb),
        'credito_total', privado.r2(v_deuda),
        'credito', coalesce(v_credito, '[]'::jsonb),
        'inventario_valor', privado.r2(v_valor));
END
$$;

-- The daily maximum of exports of a business: the setting vendalia.exportaciones_por_dia of the
-- database (ALTER DATABASE … SET), 20 when unset.
CREATE FUNCTION privado.exportaciones_por_dia() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('vendalia.exportaciones_por_dia', true), '')::integer, 20)
$$;

-- Counts one export of the business for its local day; past the daily maximum it is refused with
-- PT429 and hint = whole seconds until the business's next midnight (a refused export is not counted).
CREATE FUNCTION public.registrar_exportacion(p_tenant uuid, p_tipo text, p_filas integer) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid    uuid := privado.exigir_sesion();
    v_zona   text;
    v_hoy    date;
    v_inicio timestamptz;
    v_cuenta integer;
BEGIN
    PERFORM privado.exigir_rol(p_tenant, ARRAY['admin', 'gerente'],
                               'Solo el correo maestro o el gerente exportan reportes.');
    IF p_tipo IS NULL OR p_tipo NOT IN ('reporte_excel', 'reporte_pdf', 'configuracion') THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Ese tipo de exportación no existe.';
    END IF;
    IF p_filas IS NOT NULL AND p_filas < 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El número de filas no puede ser negativo.';
    END IF;
    -- One counter per business: concurrent exports of the same business wait for each other.
    PERFORM 1 FROM public.tenants t WHERE t.id = p_tenant FOR UPDATE;
    v_zona := privado.zona_negocio(p_tenant);
    v_hoy := (now() AT TIME ZONE v_zona)::date;
    v_inicio := v_hoy::timestamp AT TIME ZONE v_zona;
    SELECT count(*)::integer INTO v_cuenta
      FROM privado.exportaciones e
     WHERE e.tenant_id = p_tenant AND e.creado_en >= v_inicio;
    IF v_cuenta >= privado.exportaciones_por_dia() THEN
        RAISE EXCEPTION USING ERRCODE = 'PT429', MESSAGE = 'Llegaste al máximo de exportaciones de hoy.',
            HINT = greatest(1, ceil(extract(epoch FROM ((v_hoy + 1)::timestamp AT TIME ZONE v_zona) - now())))::integer::text;
    END IF;
    INSERT INTO privado.exportaciones (tenant_id, tipo, filas, usuario_id) VALUES (p_tenant, p_tipo, p_filas, v_uid);
END
$$;
