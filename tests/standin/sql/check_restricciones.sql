-- The SQL states the client reacts to: 23503 when deleting a sold product or a used promotion,
-- 23P01 for overlapping appointments, 23514 naming a "<table>_<column>_largo" check for texts
-- that are too long. Also: exactly one foreign key behind every embed, and the realtime payload.
-- Needs fixture.sql. Leaves no trace.

BEGIN;

DO $$
DECLARE
    f     text[] := '{}';
    k     record;
    v_res text;
    a     uuid := prueba.id('a', 1);
    v_doc text;
BEGIN
    FOR k IN SELECT * FROM (VALUES
        -- referenced rows
        ('gerente_a', 'delete a sold product', format('DELETE FROM productos WHERE id = %L', prueba.id('a', 31)), '23503'),
        ('gerente_a', 'delete a used promotion', format('DELETE FROM promociones WHERE id = %L', prueba.id('a', 71)), '23503'),
        ('gerente_a', 'delete an unsold product', format('DELETE FROM productos WHERE id = %L', prueba.id('a', 33)), 'ok:1'),
        ('gerente_a', 'deactivate the sold product instead', format('UPDATE productos SET activo = false WHERE id = %L', prueba.id('a', 31)), 'ok:1'),
        -- appointments of one resource may not overlap while active
        ('cajero_a', 'overlapping appointment',
         format($q$INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, fecha_fin)
                   VALUES (%L, %L, %L, %L, '2030-06-03T16:15:00Z', '2030-06-03T16:45:00Z')$q$,
                a, prueba.id('a', 11), prueba.id('a', 91), prueba.id('a', 41)), '23P01'),
        ('cajero_a', 'back-to-back appointment',
         format($q$INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, fecha_fin)
                   VALUES (%L, %L, %L, %L, '2030-06-03T16:30:00Z', '2030-06-03T17:00:00Z')$q$,
                a, prueba.id('a', 11), prueba.id('a', 91), prueba.id('a', 41)), 'ok:1'),
        ('cajero_a', 'rescheduling onto a taken slot',
         format($q$UPDATE citas SET fecha_inicio = '2030-06-03T16:20:00Z', fecha_fin = '2030-06-03T16:40:00Z'
                   WHERE tenant_id = %L AND fecha_inicio = '2030-06-03T16:30:00Z'$q$, a), '23P01'),
        ('cajero_a', 'cancel the first appointment', format($q$UPDATE citas SET estado = 'cancelada' WHERE id = %L$q$, prueba.id('a', 101)), 'ok:1'),
        ('cajero_a', 'a cancelled appointment frees its slot',
         format($q$INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, fecha_fin)
                   VALUES (%L, %L, %L, %L, '2030-06-03T16:00:00Z', '2030-06-03T16:30:00Z')$q$,
                a, prueba.id('a', 11), prueba.id('a', 91), prueba.id('a', 41)), 'ok:1'),
        -- texts too long
        ('gerente_a', 'product name', format($q$INSERT INTO productos (tenant_id, nombre) VALUES (%L, repeat('x', 121))$q$, a),
         '23514:new row for relation "productos" violates check constraint "productos_nombre_largo"'),
        ('gerente_a', 'product name at the limit', format($q$INSERT INTO productos (tenant_id, nombre) VALUES (%L, repeat('ñ', 120))$q$, a), 'ok:1'),
        ('cajero_a', 'customer phone', format($q$UPDATE clientes SET telefono = repeat('5', 31) WHERE id = %L$q$, prueba.id('a', 82)),
         '23514:new row for relation "clientes" violates check constraint "clientes_telefono_largo"'),
        ('cajero_a', 'appointment notes',
         format($q$INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, fecha_fin, notas)
                   VALUES (%L, %L, %L, %L, '2031-06-03T16:00:00Z', '2031-06-03T16:30:00Z', repeat('x', 501))$q$,
                a, prueba.id('a', 11), prueba.id('a', 91), prueba.id('a', 41)),
         '23514:new row for relation "citas" violates check constraint "citas_notas_largo"'),
        ('sin_negocio', 'business name', format($q$SELECT crear_tenant(repeat('x', 121), 'abarrotes')$q$),
         '23514:new row for relation "tenants" violates check constraint "tenants_nombre_largo"'),
        ('gerente_a', 'stock note', format($q$SELECT ajustar_inventario(%L, %L, 1, 'compra', repeat('x', 201), NULL)$q$, prueba.id('a', 32), prueba.id('a', 11)),
         '23514:new row for relation "movimientos_inventario" violates check constraint "movimientos_inventario_nota_largo"'),
        ('gerente_a', 'cancellation reason', format($q$SELECT cancelar_venta(%L, repeat('x', 201))$q$, prueba.id('a', 141)),
         '23514:new row for relation "ventas" violates check constraint "ventas_motivo_cancelacion_largo"'),
        ('cajero_a', 'payment reference', format($q$SELECT registrar_venta(%L)$q$,
            prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]',
                         jsonb_build_array(jsonb_build_object('metodo', 'efectivo', 'monto', 1, 'referencia', repeat('x', 121))))),
         '23514:new row for relation "venta_pagos" violates check constraint "venta_pagos_referencia_largo"')
        ) AS x (quien, caso, sentencia, esperado)
    LOOP
        v_res := prueba.intentar(k.quien, k.sentencia);
        IF v_res NOT LIKE k.esperado || '%' THEN
            f := f || format('%s: expected %s, got %s', k.caso, k.esperado, v_res);
        END IF;
    END LOOP;

    -- Every length check is named <table>_<column>_largo, checks char_length of that column, and
    -- nothing else carries "_largo" in its name.
    FOR k IN SELECT c.conrelid::regclass::text AS tabla, c.conname, c.contype, pg_get_constraintdef(c.oid) AS def
               FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace
              WHERE n.nspname = 'public' AND (c.conname LIKE '%\_largo' OR pg_get_constraintdef(c.oid) LIKE '%char_length%')
    LOOP
        IF k.contype <> 'c'
           OR k.conname !~ ('^' || k.tabla || '_[a-z_]+_largo$')
           OR k.def NOT LIKE format('CHECK ((char_length(%s) <= %%', substring(k.conname FROM length(k.tabla) + 2 FOR length(k.conname) - length(k.tabla) - 7)) THEN
            f := f || format('length check %s on %s: %s', k.conname, k.tabla, k.def);
        END IF;
    END LOOP;
    IF EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                WHERE n.nspname = 'public' AND c.relname LIKE '%\_largo%') THEN
        f := f || 'an index or table name contains _largo'::text;
    END IF;

    -- Exactly one foreign key between the pairs the client embeds.
    FOR k IN SELECT * FROM (VALUES
        ('cajas', 'sucursales'), ('inventario', 'productos'), ('movimientos_inventario', 'productos'),
        ('ventas', 'clientes'), ('venta_detalle', 'ventas'), ('venta_pagos', 'ventas'),
        ('cliente_membresias', 'membresias'), ('citas', 'servicios'), ('citas', 'clientes')
        ) AS x (hijo, padre)
    LOOP
        v_res := (SELECT count(*)::text FROM pg_constraint c
                   WHERE c.contype = 'f'
                     AND ((c.conrelid = ('public.' || k.hijo)::regclass AND c.confrelid = ('public.' || k.padre)::regclass)
                       OR (c.conrelid = ('public.' || k.padre)::regclass AND c.confrelid = ('public.' || k.hijo)::regclass)));
        IF v_res <> '1' THEN
            f := f || format('%s foreign keys between %s and %s', v_res, k.hijo, k.padre);
        END IF;
    END LOOP;

    -- Realtime payload: full rows when small; only id and tenant_id beyond 7900 bytes.
    v_doc := privado.realtime_payload('citas', 'UPDATE', a, json_build_object('id', 1, 'tenant_id', a, 'notas', 'corta'),
                                      json_build_object('id', 1, 'tenant_id', a, 'notas', 'antes'));
    IF (SELECT array_agg(x) FROM json_object_keys(v_doc::json) AS x) <> ARRAY['schema', 'table', 'type', 'commit_timestamp', 'tenant_id', 'record', 'old_record']
       OR v_doc::json #>> '{record,notas}' <> 'corta' OR v_doc::json ->> 'commit_timestamp' !~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z$' THEN
        f := f || ('small payload: ' || v_doc);
    END IF;
    v_doc := privado.realtime_payload('citas', 'DELETE', a, NULL, json_build_object('id', 1, 'tenant_id', a, 'notas', repeat('x', 8000)));
    IF octet_length(v_doc) > 7900 OR v_doc::json ->> 'truncated' <> 'true' OR v_doc::json -> 'record' IS NOT NULL AND json_typeof(v_doc::json -> 'record') <> 'null'
       OR (v_doc::json -> 'old_record')::text <> format('{"id" : 1, "tenant_id" : "%s"}', a) THEN
        f := f || ('large payload: ' || v_doc);
    END IF;

    f := array_remove(f, NULL);
    IF cardinality(f) > 0 THEN
        RAISE EXCEPTION E'restricciones: % failure(s):\n%', cardinality(f), array_to_string(f, E'\n');
    END IF;
END
$$;

ROLLBACK;
