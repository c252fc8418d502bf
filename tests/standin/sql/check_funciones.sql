-- Account, register and catalog functions: the business list, creating a business, the PIN and
-- its five attempts, rate limits (PT429 with the seconds to wait as hint), shifts, quotation
-- charging, stock adjustments. Needs fixture.sql. Leaves no trace.

BEGIN;

DO $$
DECLARE
    f       text[] := '{}';
    k       record;
    v_res   text;
    v_id    uuid;
    v_hint  text;
    v_code  text;
    v_doc   jsonb;
    a31     uuid := prueba.id('a', 31);
    a11     uuid := prueba.id('a', 11);
BEGIN
    -- Business list and operator flag --------------------------------------------------------
    f := f || prueba.revisar('mis_negocios row',
        prueba.valor('cajero_a', 'SELECT row(tenant_id, nombre, rol, giro_negocio, modelo_negocio, configuracion ? ''cobro'')::text FROM mis_negocios()'),
        format('(%s,"Negocio A",cajero,abarrotes,producto,t)', prueba.id('a', 1)));
    f := f || prueba.revisar('service model comes from the business type',
        prueba.valor('admin_b', 'SELECT modelo_negocio FROM mis_negocios()'), 'servicio');
    f := f || prueba.revisar('operator', prueba.valor('operador', 'SELECT es_saas_admin()'), 'true');
    f := f || prueba.revisar('not an operator', prueba.valor('admin_a', 'SELECT es_saas_admin()'), 'false');

    -- Creating a business ----------------------------------------------------------------------
    f := f || prueba.revisar('no name', prueba.intentar('sin_negocio', $q$SELECT crear_tenant('   ', 'abarrotes')$q$),
                             'P0001:Escribe el nombre del negocio.');
    f := f || prueba.revisar('unknown type', prueba.intentar('sin_negocio', $q$SELECT crear_tenant('Mi tienda', 'ferreteria')$q$),
                             'P0001:Elige un giro válido.');
    v_id := prueba.valor('sin_negocio', $q$SELECT crear_tenant('  Estética Lupita ', 'spa')$q$)::uuid;
    f := f || prueba.revisar('new business listed',
        prueba.valor('sin_negocio', 'SELECT row(nombre, rol, giro_negocio, modelo_negocio)::text FROM mis_negocios()'),
        '("Estética Lupita",admin,spa,servicio)');
    f := f || prueba.revisar('new business modules',
        (SELECT configuracion::text FROM tenants WHERE id = v_id),
        '{"modulos": {"menu": false, "agenda": true, "inventario": false, "membresias": true, "venta_rapida": false, "credito_clientes": false}}');
    f := f || prueba.revisar('owner, branch and register',
        (SELECT row(t.titular_id = prueba.u('sin_negocio'), tu.titular, s.nombre, c.nombre, c.sucursal_id = s.id)::text
           FROM tenants t JOIN tenant_usuarios tu ON tu.tenant_id = t.id
           JOIN sucursales s ON s.tenant_id = t.id JOIN cajas c ON c.tenant_id = t.id WHERE t.id = v_id),
        '(t,t,Principal,"Caja 1",t)');
    -- the eleventh business of the day waits
    INSERT INTO privado.limites (clave, ventana_inicio, cuenta)
    SELECT 'crear_tenant:' || prueba.u('sin_negocio'), to_timestamp((floor(extract(epoch FROM clock_timestamp()) / 86400) + d) * 86400), 10
      FROM generate_series(0, 1) AS d
    ON CONFLICT (clave, ventana_inicio) DO UPDATE SET cuenta = 10;
    f := f || prueba.revisar('too many businesses', prueba.intentar('sin_negocio', $q$SELECT crear_tenant('Otra', 'spa')$q$),
                             'PT429:Creaste demasiados negocios hoy.');

    -- Token bucket: a fresh bucket lets a burst of its capacity through and refuses the next call
    -- (a refused call takes nothing); time refills it at its rate, never above its capacity.
    FOR k IN SELECT * FROM (VALUES
        ('fresh bucket', NULL::interval, 300, 300),
        ('10 s after emptying', interval '10 seconds', 0, 20),
        ('a day after emptying', interval '1 day', 0, 300),
        ('a clock gone back', interval '-1 hour', 0, 0)) AS t(caso, atras, fichas, pasan) LOOP
        DELETE FROM privado.cubetas WHERE clave = 'prueba:cubeta';
        IF k.atras IS NOT NULL THEN
            INSERT INTO privado.cubetas VALUES ('prueba:cubeta', k.fichas, clock_timestamp() - k.atras);
        END IF;
        v_res := NULL;
        FOR i IN 1 .. 400 LOOP
            BEGIN
                PERFORM privado.limitar_cubeta('prueba:cubeta', 300, 2, 'Espera.', 2, 300);
            EXCEPTION WHEN others THEN
                GET STACKED DIAGNOSTICS v_code = RETURNED_SQLSTATE, v_hint = PG_EXCEPTION_HINT;
                v_res := (i - 1) || ' passed, then ' || v_code || ' hint ' || v_hint;
                EXIT;
            END;
        END LOOP;
        f := f || prueba.revisar('bucket: ' || k.caso, v_res, k.pasan || ' passed, then PT429 hint 2');
    END LOOP;
    DELETE FROM privado.cubetas WHERE clave = 'prueba:cubeta';

    -- Sales rate limit: an account whose bucket is empty waits, hint = seconds until a token is
    -- back (2..300)
    INSERT INTO privado.cubetas (clave, fichas, actualizado_en)
    VALUES ('registrar_venta:' || prueba.u('cajero_a'), 0, clock_timestamp() + interval '1 minute')
    ON CONFLICT (clave) DO UPDATE SET fichas = 0, actualizado_en = EXCLUDED.actualizado_en;
    v_doc := prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[]');
    PERFORM prueba.como('cajero_a');
    BEGIN
        PERFORM public.registrar_venta(v_doc);
        v_code := 'ok';
    EXCEPTION WHEN others THEN
        GET STACKED DIAGNOSTICS v_code = RETURNED_SQLSTATE, v_hint = PG_EXCEPTION_HINT, v_res = MESSAGE_TEXT;
    END;
    RESET ROLE;
    f := f || prueba.revisar('too many sales', v_code || ':' || v_res, 'PT429:Demasiadas ventas seguidas; se enviarán en unos segundos.');
    f := f || prueba.revisar('wait hint in range', (v_hint ~ '^[0-9]+$' AND v_hint::integer BETWEEN 2 AND 300)::text, 'true');
    -- a re-delivery of a stored sale is answered even then
    f := f || prueba.revisar('re-delivery during the limit', prueba.vender('cajero_a',
        prueba.venta('a', prueba.id('a', 141), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[]')) ->> 'duplicada', 'true');

    -- PIN --------------------------------------------------------------------------------------
    FOR k IN SELECT * FROM (VALUES
        ('tengo_pin()', 'false'),
        ($q$verificar_pin('1234')$q$, '{"ok": false, "restantes": 0, "tiene_pin": false}'),
        ($q$definir_pin('12a4')$q$, 'P0001:El PIN debe tener de 4 a 6 números.'),
        ($q$definir_pin('1234567')$q$, 'P0001:El PIN debe tener de 4 a 6 números.'),
        ($q$definir_pin('4821')$q$, ''),
        ('tengo_pin()', 'true'),
        ($q$verificar_pin('0000')$q$, '{"ok": false, "restantes": 4, "tiene_pin": true}'),
        ($q$verificar_pin('0000')$q$, '{"ok": false, "restantes": 3, "tiene_pin": true}'),
        ($q$verificar_pin('4821')$q$, '{"ok": true, "restantes": 5, "tiene_pin": true}'),
        ($q$verificar_pin('0000')$q$, '{"ok": false, "restantes": 4, "tiene_pin": true}'),
        ($q$verificar_pin('0000')$q$, '{"ok": false, "restantes": 3, "tiene_pin": true}'),
        ($q$verificar_pin(NULL)$q$,   '{"ok": false, "restantes": 2, "tiene_pin": true}'),
        ($q$verificar_pin('0000')$q$, '{"ok": false, "restantes": 1, "tiene_pin": true}'),
        ($q$verificar_pin('0000')$q$, '{"ok": false, "restantes": 0, "tiene_pin": false}'),
        ('tengo_pin()', 'false'),
        ($q$verificar_pin('4821')$q$, '{"ok": false, "restantes": 0, "tiene_pin": false}'),
        ($q$definir_pin('999999')$q$, ''),
        ($q$verificar_pin('999999')$q$, '{"ok": true, "restantes": 5, "tiene_pin": true}')
        ) AS x (llamada, esperado)
    LOOP
        v_res := prueba.valor('cajero_a', 'SELECT ' || k.llamada || '::text');
        f := f || prueba.revisar('PIN ' || k.llamada, coalesce(v_res, ''), k.esperado);
    END LOOP;
    f := f || prueba.revisar('PIN kept as a hash',
        (SELECT (hash LIKE '$2a$08$%' AND position('999999' IN hash) = 0)::text FROM privado.pines WHERE usuario_id = prueba.u('cajero_a')), 'true');
    f := f || prueba.revisar('PIN per account', prueba.valor('gerente_a', 'SELECT tengo_pin()'), 'false');

    -- Shifts -----------------------------------------------------------------------------------
    UPDATE cajas SET activo = false WHERE id = prueba.id('a', 22);
    FOR k IN SELECT * FROM (VALUES
        (format('SELECT abrir_turno(%L, 0)', prueba.id('a', 21)), 'P0001:Esta caja ya tiene un turno abierto.'),
        (format('SELECT abrir_turno(%L, 0)', prueba.id('a', 22)), 'P0001:Esta caja no existe o está desactivada.'),
        (format('SELECT abrir_turno(%L, 0)', gen_random_uuid()), 'P0001:Esta caja no existe o está desactivada.'),
        (format('SELECT cerrar_turno(%L, -1)', prueba.id('a', 131)), 'P0001:El efectivo contado no puede ser negativo.'),
        (format('SELECT cerrar_turno(%L, 0)', gen_random_uuid()), 'P0001:Este turno no existe.')
        ) AS x (sentencia, esperado)
    LOOP
        f := f || prueba.revisar(k.sentencia, prueba.intentar('cajero_a', k.sentencia), k.esperado);
    END LOOP;
    UPDATE cajas SET activo = true WHERE id = prueba.id('a', 22);
    f := f || prueba.revisar('negative float', prueba.intentar('cajero_a', format('SELECT abrir_turno(%L, -5)', prueba.id('a', 22))),
                             'P0001:El fondo inicial no puede ser negativo.');
    f := f || prueba.revisar('shift opened', prueba.intentar('cajero_a', format('SELECT abrir_turno(%L, 250.5)', prueba.id('a', 22))), 'ok:1');
    f := f || prueba.revisar('shift row',
        (SELECT row(estado, fondo_inicial, abierto_por = prueba.u('cajero_a'), sucursal_id = a11)::text
           FROM turnos WHERE caja_id = prueba.id('a', 22) AND estado = 'abierto'), '(abierto,250.5,t,t)');

    -- Charging a quotation: the fixture's two sales were both charged from quotation 111 -------
    UPDATE ventas SET cotizacion_id = prueba.id('a', 111) WHERE id IN (prueba.id('a', 141), prueba.id('a', 142));
    FOR k IN SELECT * FROM (VALUES
        ('unknown quotation',  format('SELECT marcar_cotizacion_cobrada(%L, %L)', gen_random_uuid(), prueba.id('a', 141)), 'P0001:La cotización no existe.'),
        ('unknown sale',       format('SELECT marcar_cotizacion_cobrada(%L, %L)', prueba.id('a', 111), gen_random_uuid()), 'P0001:La venta no existe.'),
        ('charged',            format('SELECT marcar_cotizacion_cobrada(%L, %L)', prueba.id('a', 111), prueba.id('a', 141)), 'ok:1'),
        ('charged again',      format('SELECT marcar_cotizacion_cobrada(%L, %L)', prueba.id('a', 111), prueba.id('a', 141)), 'ok:1'),
        ('by another sale',    format('SELECT marcar_cotizacion_cobrada(%L, %L)', prueba.id('a', 111), prueba.id('a', 142)), 'P0001:La cotización ya estaba cobrada.')
        ) AS x (caso, sentencia, esperado)
    LOOP
        f := f || prueba.revisar(k.caso, prueba.intentar('cajero_a', k.sentencia), k.esperado);
    END LOOP;
    f := f || prueba.revisar('charged quotation is frozen',
        prueba.intentar('gerente_a', format('UPDATE cotizaciones SET dias_vigencia = 60 WHERE id = %L', prueba.id('a', 111))),
        'P0001:La cotización ya se cobró; no se puede modificar.');
    f := f || prueba.revisar('expiry: local midnight of the creation day plus the days',
        (SELECT (vence_en = (((creado_en AT TIME ZONE 'America/Mexico_City')::date + 30)::timestamp AT TIME ZONE 'America/Mexico_City'))::text
           FROM cotizaciones WHERE id = prueba.id('b', 111)), 'true');
    PERFORM prueba.intentar('admin_b', format('UPDATE cotizaciones SET dias_vigencia = 10 WHERE id = %L', prueba.id('b', 111)));
    f := f || prueba.revisar('expiry follows the days of validity',
        (SELECT (vence_en = (((creado_en AT TIME ZONE 'America/Mexico_City')::date + 10)::timestamp AT TIME ZONE 'America/Mexico_City'))::text
           FROM cotizaciones WHERE id = prueba.id('b', 111)), 'true');

    -- Stock adjustments ------------------------------------------------------------------------
    FOR k IN SELECT * FROM (VALUES
        ('unknown kind',        format($q$SELECT ajustar_inventario(%L, %L, 1, 'merma', NULL, NULL)$q$, a31, a11), 'P0001:Tipo de movimiento no válido.'),
        ('purchase of zero',    format($q$SELECT ajustar_inventario(%L, %L, 0, 'compra', NULL, NULL)$q$, a31, a11), 'P0001:La cantidad de la compra debe ser mayor a cero.'),
        ('adjustment of zero',  format($q$SELECT ajustar_inventario(%L, %L, 0, 'ajuste', NULL, NULL)$q$, a31, a11), 'P0001'),
        ('negative cost',       format($q$SELECT ajustar_inventario(%L, %L, 1, 'compra', NULL, -1)$q$, a31, a11), 'P0001'),
        ('item without stock',  format($q$SELECT ajustar_inventario(%L, %L, 1, 'ajuste', NULL, NULL)$q$, prueba.id('a', 33), a11), 'P0001:Este producto no lleva inventario.'),
        ('purchase with cost',  format($q$SELECT ajustar_inventario(%L, %L, 6, 'compra', '  Factura 12 ', 13.25)$q$, a31, a11), 'ok:1'),
        ('adjustment',          format($q$SELECT ajustar_inventario(%L, %L, -2, 'ajuste', '', 99)$q$, a31, a11), 'ok:1')
        ) AS x (caso, sentencia, esperado)
    LOOP
        v_res := prueba.intentar('gerente_a', k.sentencia);
        IF v_res NOT LIKE k.esperado || '%' THEN
            f := f || format('%s: expected %s, got %s', k.caso, k.esperado, v_res);
        END IF;
    END LOOP;
    f := f || prueba.revisar('movements',
        (SELECT string_agg(row(tipo, cantidad, costo_unitario, nota, usuario_id = prueba.u('gerente_a'))::text, ';' ORDER BY tipo DESC)
           FROM movimientos_inventario WHERE producto_id = a31 AND usuario_id = prueba.u('gerente_a')),
        '(compra,6,13.25,"Factura 12",t);(ajuste,-2,,,t)');
    f := f || prueba.revisar('a purchase sets the cost', (SELECT costo::text FROM productos WHERE id = a31), '13.25');
    UPDATE tenants SET configuracion = configuracion || '{"permitir_existencia_negativa": false}' WHERE id = prueba.id('a', 1);
    f := f || prueba.revisar('no stock below zero',
        prueba.intentar('gerente_a', format($q$SELECT ajustar_inventario(%L, %L, -1000, 'ajuste', NULL, NULL)$q$, a31, a11)),
        'P0001:La existencia no puede quedar negativa.');

    f := array_remove(f, NULL);
    IF cardinality(f) > 0 THEN
        RAISE EXCEPTION E'funciones: % failure(s):\n%', cardinality(f), array_to_string(f, E'\n');
    END IF;
END
$$;

ROLLBACK;
