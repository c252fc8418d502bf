-- Registering sales: a re-delivered sale is recorded once; the backend's arithmetic matches the
-- device's; online sales are refused by the business rules that offline ones only flag; what a
-- sale does (stock, credit, visits, sessions, appointments) is undone by its cancellation; the
-- cash cut adds it all up. Needs fixture.sql. Leaves no trace.

BEGIN;

DO $$
DECLARE
    f        text[] := '{}';
    r        jsonb;
    j        json;
    k        record;
    v_turno  uuid;
    v_n      bigint;
    v_cm     uuid;
    v_cm2    uuid;
    v_antes  record;
    v_desp   record;
    v_p0     integer;
    a31      uuid := prueba.id('a', 31);
    a32      uuid := prueba.id('a', 32);
    a41      uuid := prueba.id('a', 41);
    a81      uuid := prueba.id('a', 81);
    a82      uuid := prueba.id('a', 82);
BEGIN
    -- Cash shift of register 2: three sales, one cancelled, a payment on account ---------------
    f := f || prueba.revisar('open shift', prueba.intentar('cajero_a', format('SELECT abrir_turno(%L, 100)', prueba.id('a', 22))), 'ok:1');
    SELECT id INTO v_turno FROM turnos WHERE caja_id = prueba.id('a', 22) AND estado = 'abierto';
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2001),
             jsonb_build_array(jsonb_build_object('producto_id', a32, 'cantidad', 0.255)),
             '[{"metodo": "efectivo", "monto": 50}, {"metodo": "tarjeta", "monto": 10}]',
             jsonb_build_object('caja_id', prueba.id('a', 22))));
    f := f || prueba.revisar('weighed sale', r::text, format('{"id": "%s", "total": 38.25, "cambio": 21.75, "duplicada": false}', prueba.id('a', 2001)));
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2002),
             jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 1)),
             '[{"metodo": "efectivo", "monto": 20}]', jsonb_build_object('caja_id', prueba.id('a', 22))));
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2003),
             jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 1)),
             '[{"metodo": "transferencia", "monto": 20}]', jsonb_build_object('caja_id', prueba.id('a', 22))));
    f := f || prueba.revisar('cancel', prueba.intentar('gerente_a', format($q$SELECT cancelar_venta(%L, 'Cobrada dos veces')$q$, prueba.id('a', 2002))), 'ok:1');
    INSERT INTO privado.abonos (tenant_id, cliente_id, monto, caja_id, turno_id)
    VALUES (prueba.id('a', 1), a82, 15, prueba.id('a', 22), v_turno);
    f := f || prueba.revisar('sales carry the open shift',
                             (SELECT count(*)::text FROM ventas WHERE turno_id = v_turno), '3');

    j := prueba.valor('cajero_a', format('SELECT cerrar_turno(%L, 150)', v_turno))::json;
    f := f || prueba.revisar('cash cut', j::text,
        '{"resumen" : {"ventas" : 2, "canceladas" : 1, "total_vendido" : 58.25, '
        || '"pagos_por_metodo" : { "efectivo" : 28.25, "tarjeta" : 10, "transferencia" : 20 }, "ganancia_estimada" : 21.25}, '
        || '"efectivo_esperado" : 143.25, "efectivo_contado" : 150, "diferencia" : 6.75}');
    SELECT estado, efectivo_esperado, diferencia, resumen ->> 'ventas' AS ventas INTO k FROM turnos WHERE id = v_turno;
    f := f || prueba.revisar('closed shift row', row(k.estado, k.efectivo_esperado, k.diferencia, k.ventas)::text,
                             '(cerrado,143.25,6.75,2)');
    f := f || prueba.revisar('close twice', prueba.intentar('cajero_a', format('SELECT cerrar_turno(%L, 150)', v_turno)),
                             'P0001:Este turno ya está cerrado.');
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2004),
             '[{"concepto": "Bolsa", "precio_unitario": 1, "cantidad": 1}]', '[]', jsonb_build_object('caja_id', prueba.id('a', 22))));
    f := f || prueba.revisar('sale after the cut has no shift',
                             (SELECT (turno_id IS NULL)::text FROM ventas WHERE id = prueba.id('a', 2004)), 'true');

    -- Re-delivery: the queue resends the same document; nothing is recorded twice -------------
    SELECT prueba.existencia(a31) AS stock, (SELECT puntos FROM clientes WHERE id = a82) AS puntos,
           (SELECT count(*) FROM ventas) AS ventas, (SELECT count(*) FROM venta_detalle) AS lineas,
           (SELECT count(*) FROM venta_pagos) AS pagos INTO v_antes;
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2010),
             jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 3)),
             '[{"metodo": "efectivo", "monto": 100}]', jsonb_build_object('cliente_id', a82)));
    f := f || prueba.revisar('first delivery', r::text, format('{"id": "%s", "total": 60, "cambio": 40, "duplicada": false}', prueba.id('a', 2010)));
    FOR k IN SELECT * FROM (VALUES ('cajero_a'), ('gerente_a')) AS x (quien) LOOP
        r := prueba.vender(k.quien, prueba.venta('a', prueba.id('a', 2010),
                 jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 3)),
                 '[{"metodo": "efectivo", "monto": 100}]',
                 jsonb_build_object('cliente_id', a82, 'origen', 'offline', 'desde_cola', true)));
        f := f || prueba.revisar('second delivery by ' || k.quien, r::text,
                                 format('{"id": "%s", "total": 60, "cambio": 40, "duplicada": true}', prueba.id('a', 2010)));
    END LOOP;
    SELECT prueba.existencia(a31) AS stock, (SELECT puntos FROM clientes WHERE id = a82) AS puntos,
           (SELECT count(*) FROM ventas) AS ventas, (SELECT count(*) FROM venta_detalle) AS lineas,
           (SELECT count(*) FROM venta_pagos) AS pagos INTO v_desp;
    f := f || prueba.revisar('recorded once', row(v_desp.stock, v_desp.puntos, v_desp.ventas, v_desp.lineas, v_desp.pagos)::text,
                             row(v_antes.stock - 3, v_antes.puntos + 1, v_antes.ventas + 1, v_antes.lineas + 1, v_antes.pagos + 1)::text);
    f := f || prueba.revisar('stored as first delivered',
                             (SELECT row(origen, desde_cola, usuario_id = prueba.u('cajero_a'))::text FROM ventas WHERE id = prueba.id('a', 2010)),
                             '(online,f,t)');

    -- Arithmetic -------------------------------------------------------------------------------
    FOR k IN SELECT * FROM (VALUES
        ('promotion, concept line, sale discount capped at the subtotal', 2101,
         jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 2, 'descuento', 4, 'promocion_id', prueba.id('a', 71)),
                           '{"concepto": "Bolsa", "precio_unitario": 2.5, "cantidad": 3}'::jsonb),
         '[]'::jsonb, '{"descuento_venta": 100}'::jsonb, '(43.5,43.5,47.5,0,0,0,{})'),
        ('half a cent rounds away from zero', 2102,
         '[{"concepto": "Dulce", "precio_unitario": 0.125, "cantidad": 1}]', '[{"metodo": "efectivo", "monto": 1}]', '{}',
         '(0.13,0,0,0.13,1,0.87,{})'),
        ('change comes only from cash', 2103,
         jsonb_build_array(jsonb_build_object('producto_id', a32, 'cantidad', 0.255)),
         '[{"metodo": "efectivo", "monto": 5}, {"metodo": "tarjeta", "monto": 40}]', '{}', '(38.25,0,0,38.25,45,5,{})'),
        ('a price sent replaces the catalog price', 2104,
         jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 2, 'precio_unitario', 15)),
         '[{"metodo": "tarjeta", "monto": 30}]', '{}', '(30,0,0,30,30,0,{})'),
        ('a discount above the line is clamped and flagged', 2105,
         jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 1, 'descuento', 25)),
         '[]', '{}', '(0,0,20,0,0,0,{descuento_recortado:1})'),
        ('a short payment is kept and flagged', 2106,
         jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 1)),
         '[{"metodo": "tarjeta", "monto": 10}]', '{}', '(20,0,0,20,10,0,{pago_incompleto})'),
        ('nothing to pay', 2107,
         '[{"concepto": "Regalo", "precio_unitario": 0, "cantidad": 1}]', '[]', '{}', '(0,0,0,0,0,0,{})')
        ) AS x (caso, n, lineas, pagos, extra, esperado)
    LOOP
        -- A manager: the cases give discounts and change a fixed price, which a cashier may not.
        r := prueba.vender('gerente_a', prueba.venta('a', prueba.id('a', k.n), k.lineas, k.pagos, k.extra));
        f := f || prueba.revisar(k.caso || ' (answer)', r ->> 'error', NULL);
        f := f || prueba.revisar(k.caso,
                                 (SELECT row(subtotal, descuento_venta, descuento, total, pagado, cambio, observaciones)::text
                                    FROM ventas WHERE id = prueba.id('a', k.n)),
                                 k.esperado);
    END LOOP;
    f := f || prueba.revisar('stored lines',
        (SELECT string_agg(row(orden, descripcion, cantidad, precio_unitario, precio_lista, descuento, importe, costo_unitario)::text, ';' ORDER BY orden)
           FROM venta_detalle WHERE venta_id = prueba.id('a', 2101)),
        '(1,Refresco,2,20,20,4,36,11.5);(2,Bolsa,3,2.5,,0,7.5,)');
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2108),
             jsonb_build_array(jsonb_build_object('producto_id', prueba.id('a', 33), 'cantidad', 1, 'nota', 'sin cebolla')), '[]'));
    f := f || prueba.revisar('a note names the line',
        (SELECT descripcion || '|' || nota FROM venta_detalle WHERE venta_id = prueba.id('a', 2108)), 'Torta (sin cebolla)|sin cebolla');
    f := f || prueba.revisar('items without stock keep no stock row',
        (SELECT count(*)::text FROM inventario WHERE producto_id = prueba.id('a', 33)), '0');

    -- An appointment charged after its deposit ------------------------------------------------
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2030),
             jsonb_build_array(jsonb_build_object('concepto', 'Anticipo de cita', 'precio_unitario', 50, 'cantidad', 1,
                                                  'cita_anticipo_id', prueba.id('a', 101))),
             '[{"metodo": "efectivo", "monto": 50}]'));
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2031),
             jsonb_build_array(jsonb_build_object('cita_id', prueba.id('a', 101), 'cantidad', 1)),
             '[{"metodo": "efectivo", "monto": 70}]'));
    f := f || prueba.revisar('appointment less its deposit', r ->> 'total', '70');
    f := f || prueba.revisar('appointment line',
        (SELECT row(descripcion, precio_unitario, anticipo_aplicado, descuento, importe)::text
           FROM venta_detalle WHERE venta_id = prueba.id('a', 2031)),
        '("Corte de cabello 10:00",120,50,50,70)');
    f := f || prueba.revisar('charged appointment is done',
        (SELECT estado FROM citas WHERE id = prueba.id('a', 101)), 'completada');
    PERFORM prueba.intentar('gerente_a', format($q$SELECT cancelar_venta(%L, 'Error')$q$, prueba.id('a', 2031)));
    f := f || prueba.revisar('cancelling the charge reopens the appointment',
        (SELECT estado FROM citas WHERE id = prueba.id('a', 101)), 'pendiente');
    PERFORM prueba.intentar('gerente_a', format($q$SELECT cancelar_venta(%L, 'Error')$q$, prueba.id('a', 2030)));
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2032),
             jsonb_build_array(jsonb_build_object('cita_id', prueba.id('a', 101), 'cantidad', 1)), '[]'));
    f := f || prueba.revisar('a cancelled deposit no longer counts', r ->> 'total', '120');

    -- Loyalty visits ----------------------------------------------------------------------------
    SELECT puntos INTO v_p0 FROM clientes WHERE id = a82;
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2040),
             jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 1)), '[]', jsonb_build_object('cliente_id', a82)));
    f := f || prueba.revisar('a sale counts one visit', (SELECT puntos FROM clientes WHERE id = a82)::text, (v_p0 + 1)::text);
    UPDATE clientes SET puntos = 4 WHERE id = a82;
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2041),
             jsonb_build_array(jsonb_build_object('servicio_id', a41, 'cantidad', 1, 'descuento', 120,
                                                  'promocion_id', prueba.id('a', 72))),
             '[]', jsonb_build_object('cliente_id', a82)));
    f := f || prueba.revisar('a reward spends its visits', (SELECT puntos FROM clientes WHERE id = a82)::text, '1');
    PERFORM prueba.intentar('gerente_a', format($q$SELECT cancelar_venta(%L, 'Error')$q$, prueba.id('a', 2041)));
    f := f || prueba.revisar('cancelling the reward gives the visits back', (SELECT puntos FROM clientes WHERE id = a82)::text, '4');

    -- Cancellation undoes stock, credit, visits, sessions, memberships sold, the quotation -----
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2050),
             jsonb_build_array(jsonb_build_object('membresia_id', prueba.id('a', 51), 'cantidad', 1)),
             '[{"metodo": "tarjeta", "monto": 200}]', jsonb_build_object('cliente_id', a81)));
    SELECT id INTO v_cm2 FROM cliente_membresias WHERE venta_id = prueba.id('a', 2050);
    SELECT prueba.existencia(a31) AS stock, c.saldo_credito AS saldo, c.puntos INTO v_antes FROM clientes c WHERE c.id = a81;
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2051),
             jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 2),
                               jsonb_build_object('servicio_id', a41, 'cantidad', 1, 'cliente_membresia_id', v_cm2)),
             '[{"metodo": "credito", "monto": 40}]',
             jsonb_build_object('cliente_id', a81, 'cotizacion_id', prueba.id('a', 111))));
    f := f || prueba.revisar('covered line costs nothing', r ->> 'total', '40');
    f := f || prueba.revisar('covered line',
        (SELECT row(precio_unitario, descuento, importe)::text FROM venta_detalle
          WHERE venta_id = prueba.id('a', 2051) AND servicio_id = a41), '(0,0,0)');
    SELECT prueba.existencia(a31) AS stock, c.saldo_credito AS saldo, c.puntos INTO v_desp FROM clientes c WHERE c.id = a81;
    f := f || prueba.revisar('sale effects', row(v_desp.stock, v_desp.saldo, v_desp.puntos)::text,
                             row(v_antes.stock - 2, v_antes.saldo + 40, v_antes.puntos + 1)::text);
    f := f || prueba.revisar('session taken', (SELECT row(sesiones_restantes, estado)::text FROM cliente_membresias WHERE id = v_cm2), '(1,activa)');
    f := f || prueba.revisar('quotation charged',
        prueba.intentar('cajero_a', format('SELECT marcar_cotizacion_cobrada(%L, %L)', prueba.id('a', 111), prueba.id('a', 2051))), 'ok:1');
    f := f || prueba.revisar('cancel needs a reason',
        prueba.intentar('gerente_a', format($q$SELECT cancelar_venta(%L, '   ')$q$, prueba.id('a', 2051))), 'P0001:Escribe el motivo.');
    f := f || prueba.revisar('cancel',
        prueba.intentar('gerente_a', format($q$SELECT cancelar_venta(%L, '  Error de captura ')$q$, prueba.id('a', 2051))), 'ok:1');
    SELECT prueba.existencia(a31) AS stock, c.saldo_credito AS saldo, c.puntos INTO v_desp FROM clientes c WHERE c.id = a81;
    f := f || prueba.revisar('cancellation undoes the sale', row(v_desp.stock, v_desp.saldo, v_desp.puntos)::text,
                             row(v_antes.stock, v_antes.saldo, v_antes.puntos)::text);
    f := f || prueba.revisar('session back', (SELECT row(sesiones_restantes, estado)::text FROM cliente_membresias WHERE id = v_cm2), '(2,activa)');
    f := f || prueba.revisar('quotation chargeable again',
        (SELECT row(cobrada_en, venta_id)::text FROM cotizaciones WHERE id = prueba.id('a', 111)), '(,)');
    f := f || prueba.revisar('cancelled sale',
        (SELECT row(estado, motivo_cancelacion, cancelada_por = prueba.u('gerente_a'))::text FROM ventas WHERE id = prueba.id('a', 2051)),
        '(cancelada,"Error de captura",t)');
    f := f || prueba.revisar('cancellation audited',
        (SELECT count(*)::text FROM auditoria WHERE tabla = 'ventas' AND datos ->> 'id' = prueba.id('a', 2051)::text), '1');
    f := f || prueba.revisar('cancel twice',
        prueba.intentar('gerente_a', format($q$SELECT cancelar_venta(%L, 'Otra vez')$q$, prueba.id('a', 2051))), 'P0001:La venta ya estaba cancelada.');
    PERFORM prueba.intentar('gerente_a', format($q$SELECT cancelar_venta(%L, 'Error')$q$, prueba.id('a', 2050)));
    f := f || prueba.revisar('membership sold by a cancelled sale', (SELECT estado FROM cliente_membresias WHERE id = v_cm2), 'cancelada');

    -- Memberships: coverage until used up; plans sold per unit ---------------------------------
    SELECT id INTO v_cm FROM cliente_membresias WHERE venta_id = prueba.id('a', 142);
    FOR k IN SELECT * FROM (VALUES
        (2060, a82, a41, 1, 'online',  'P0001:La membresía ya no cubre este servicio.', '(2,activa)'),  -- another customer's
        (2066, a81, prueba.id('a', 42), 1, 'online', 'P0001:La membresía ya no cubre este servicio.', '(2,activa)'),  -- service not in the plan
        (2067, a81, a41, 3, 'online',  'P0001:La membresía ya no cubre este servicio.', '(2,activa)'),  -- more sessions than left
        (2061, a81, a41, 1, 'online',  NULL,                                            '(1,activa)'),
        (2062, a81, a41, 1, 'online',  NULL,                                            '(0,agotada)'),
        (2063, a81, a41, 1, 'online',  'P0001:La membresía ya no cubre este servicio.', '(0,agotada)'),
        (2064, a81, a41, 1, 'offline', NULL,                                            '(0,agotada)')
        ) AS x (n, cliente, servicio, cantidad, origen, error, esperado)
    LOOP
        r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', k.n),
                 jsonb_build_array(jsonb_build_object('servicio_id', k.servicio, 'cantidad', k.cantidad, 'cliente_membresia_id', v_cm)),
                 '[]', jsonb_build_object('cliente_id', k.cliente, 'origen', k.origen)));
        f := f || prueba.revisar(format('covered sale %s (answer)', k.n), r ->> 'error', k.error);
        f := f || prueba.revisar(format('covered sale %s (membership)', k.n),
                                 (SELECT row(sesiones_restantes, estado)::text FROM cliente_membresias WHERE id = v_cm), k.esperado);
    END LOOP;
    f := f || prueba.revisar('offline sale on a used-up membership is flagged',
        (SELECT observaciones::text FROM ventas WHERE id = prueba.id('a', 2064)), '{membresia_no_cubre:1}');
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2065),
             jsonb_build_array(jsonb_build_object('membresia_id', prueba.id('a', 52), 'cantidad', 2)),
             '[{"metodo": "efectivo", "monto": 1600}]', jsonb_build_object('cliente_id', a82)));
    f := f || prueba.revisar('plans sold, one per unit',
        (SELECT string_agg(row(estado, fecha_inicio, fecha_fin, sesiones_restantes)::text, ';')
           FROM cliente_membresias WHERE venta_id = prueba.id('a', 2065)),
        '(activa,2025-06-02,2025-07-01,);(activa,2025-06-02,2025-07-01,)');

    -- Business rules: online refused, offline recorded and flagged -----------------------------
    FOR k IN SELECT * FROM (VALUES
        ('credit within the limit',          2070, a81,  'online',  '[{"metodo": "credito", "monto": 300}]', NULL, '{}'),
        ('credit past the limit',            2071, a81,  'online',  '[{"metodo": "credito", "monto": 300}]',
         'P0001:Con esta venta el cliente pasaría su límite de crédito (debe $300.00 de $500.00).', NULL),
        ('credit past the limit, offline',   2072, a81,  'offline', '[{"metodo": "credito", "monto": 300}]', NULL, '{limite_credito_excedido}'),
        ('credit without authorised credit', 2073, a82,  'online',  '[{"metodo": "credito", "monto": 300}]',
         'P0001:Este cliente no tiene crédito autorizado.', NULL),
        ('credit without a customer',        2074, NULL, 'online',  '[{"metodo": "credito", "monto": 300}]',
         'P0001:Para vender a crédito elige un cliente.', NULL),
        ('credit without a customer, offline', 2075, NULL, 'offline', '[{"metodo": "credito", "monto": 300}]', NULL, '{credito_sin_cliente}')
        ) AS x (caso, n, cliente, origen, pagos, error, obs)
    LOOP
        r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', k.n),
                 '[{"concepto": "Servicio", "precio_unitario": 300, "cantidad": 1}]', k.pagos::jsonb,
                 jsonb_build_object('cliente_id', k.cliente, 'origen', k.origen)));
        f := f || prueba.revisar(k.caso, r ->> 'error', k.error);
        f := f || prueba.revisar(k.caso || ' (flags)', (SELECT observaciones::text FROM ventas WHERE id = prueba.id('a', k.n)), k.obs);
    END LOOP;
    f := f || prueba.revisar('credit owed', (SELECT saldo_credito::text FROM clientes WHERE id = a81), '600');
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2076),
             jsonb_build_array(jsonb_build_object('membresia_id', prueba.id('a', 52), 'cantidad', 1)), '[]'));
    f := f || prueba.revisar('plan without a customer', r ->> 'error', 'P0001:Para vender una membresía elige un cliente.');

    UPDATE tenants SET configuracion = configuracion || '{"permitir_existencia_negativa": false}' WHERE id = prueba.id('a', 1);
    v_n := prueba.existencia(a31);
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2077),
             jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', v_n + 1)), '[]'));
    f := f || prueba.revisar('not enough stock', r ->> 'error', 'P0001:No hay existencia suficiente de "Refresco".');
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 2078),
             jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', v_n + 1)), '[]', '{"origen": "offline"}'));
    f := f || prueba.revisar('not enough stock, offline', r ->> 'error', NULL);
    f := f || prueba.revisar('stock below zero', prueba.existencia(a31)::text, '-1');
    f := f || prueba.revisar('stock below zero (flags)',
        (SELECT observaciones::text FROM ventas WHERE id = prueba.id('a', 2078)), format('{pago_incompleto,existencia_negativa:%s}', a31));

    -- Malformed documents -------------------------------------------------------------------------
    FOR k IN SELECT * FROM (VALUES
        ('no id',                 '{"sucursal_id": "aaaaaaaa-0000-4000-8000-000000000011", "origen": "online", "lineas": [{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]}'::jsonb),
        ('id is no uuid',         '{"id": "123", "sucursal_id": "aaaaaaaa-0000-4000-8000-000000000011", "origen": "online", "lineas": [{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]}'),
        ('no lines',              prueba.venta('a', gen_random_uuid(), NULL, '[]') - 'lineas'),
        ('empty lines',           prueba.venta('a', gen_random_uuid(), '[]', '[]')),
        ('two items on a line',   prueba.venta('a', gen_random_uuid(), jsonb_build_array(jsonb_build_object('producto_id', a31, 'servicio_id', a41, 'cantidad', 1)), '[]')),
        ('quantity zero',         prueba.venta('a', gen_random_uuid(), jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 0)), '[]')),
        ('quantity as text',      prueba.venta('a', gen_random_uuid(), jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', '2')), '[]')),
        ('negative price',        prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": -1, "cantidad": 1}]', '[]')),
        ('negative discount',     prueba.venta('a', gen_random_uuid(), jsonb_build_array(jsonb_build_object('producto_id', a31, 'cantidad', 1, 'descuento', -1)), '[]')),
        ('concept without price', prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "cantidad": 1}]', '[]')),
        ('unknown method',        prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[{"metodo": "cheque", "monto": 1}]')),
        ('payment of zero',       prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[{"metodo": "efectivo", "monto": 0}]')),
        ('unknown origin',        prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[]', '{"origen": "web"}')),
        ('bad date',              prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[]', '{"creado_en": "ayer"}'))
        ) AS x (caso, doc)
    LOOP
        r := prueba.vender('cajero_a', k.doc);
        f := f || prueba.revisar(k.caso, r ->> 'error', 'P0001:La venta no tiene el formato esperado.');
    END LOOP;

    f := array_remove(f, NULL);
    IF cardinality(f) > 0 THEN
        RAISE EXCEPTION E'venta: % failure(s):\n%', cardinality(f), array_to_string(f, E'\n');
    END IF;
END
$$;

ROLLBACK;
