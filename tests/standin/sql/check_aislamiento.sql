-- A member of business A reads, changes and deletes nothing of business B, through any table or
-- function; a row can never be moved into or created in B. Needs fixture.sql. Leaves no trace.

BEGIN;

DO $$
DECLARE
    v_fallas text[] := '{}';
    t        record;
    k        record;
    v_col    text;
    v_res    text;
    v_b      uuid := prueba.id('b', 1);
BEGIN
    -- Every business table (the column that names the business: tenant_id, or id for tenants).
    FOR t IN SELECT c.relname AS tabla, CASE WHEN c.relname = 'tenants' THEN 'id' ELSE 'tenant_id' END AS col
               FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE n.nspname = 'public' AND c.relkind = 'r'
                AND (c.relname = 'tenants'
                     OR EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'tenant_id'))
              ORDER BY 1
    LOOP
        -- The fixture gave B rows everywhere; otherwise this check would prove nothing.
        EXECUTE format('SELECT count(*) FROM public.%I WHERE %I = $1', t.tabla, t.col) INTO v_res USING v_b;
        IF v_res::integer = 0 THEN
            v_fallas := v_fallas || format('fixture: %s has no rows of B', t.tabla);
        END IF;

        FOREACH v_col IN ARRAY ARRAY['admin_a', 'gerente_a', 'cajero_a'] LOOP
            v_res := prueba.valor(v_col, format('SELECT count(*) FROM public.%I WHERE %I = %L', t.tabla, t.col, v_b));
            IF v_res <> '0' AND v_res NOT LIKE '42501:%' THEN
                v_fallas := v_fallas || format('%s reads %s rows of B from %s', v_col, v_res, t.tabla);
            END IF;
            v_res := prueba.intentar(v_col, format('UPDATE public.%I SET %I = %I WHERE %I = %L',
                                                   t.tabla, t.col, t.col, t.col, v_b));
            IF v_res <> 'ok:0' AND v_res NOT LIKE '42501:%' THEN
                v_fallas := v_fallas || format('%s updates %s of B: %s', v_col, t.tabla, v_res);
            END IF;
            v_res := prueba.intentar(v_col, format('DELETE FROM public.%I WHERE %I = %L', t.tabla, t.col, v_b));
            IF v_res <> 'ok:0' AND v_res NOT LIKE '42501:%' THEN
                v_fallas := v_fallas || format('%s deletes %s of B: %s', v_col, t.tabla, v_res);
            END IF;
        END LOOP;
    END LOOP;

    -- Writes that aim at B, or that mix a row of A with a parent of B: all refused with 42501.
    FOR k IN SELECT * FROM (VALUES
        ('insert product into B',      format($q$INSERT INTO productos (tenant_id, nombre) VALUES (%L, 'x')$q$, v_b)),
        ('insert service into B',      format($q$INSERT INTO servicios (tenant_id, nombre) VALUES (%L, 'x')$q$, v_b)),
        ('insert plan into B',         format($q$INSERT INTO membresias (tenant_id, nombre) VALUES (%L, 'x')$q$, v_b)),
        ('insert category into B',     format($q$INSERT INTO categorias (tenant_id, nombre) VALUES (%L, 'x')$q$, v_b)),
        ('insert promotion into B',    format($q$INSERT INTO promociones (tenant_id, nombre, tipo, fecha_inicio, fecha_fin)
                                                 VALUES (%L, 'x', 'porcentaje', '2025-01-01', '2025-01-02')$q$, v_b)),
        ('insert customer into B',     format($q$INSERT INTO clientes (tenant_id, nombre) VALUES (%L, 'x')$q$, v_b)),
        ('insert resource into B',     format($q$INSERT INTO recursos (tenant_id, sucursal_id, nombre) VALUES (%L, %L, 'x')$q$,
                                              v_b, prueba.id('b', 11))),
        ('insert hours into B',        format($q$INSERT INTO disponibilidad_recurso (tenant_id, recurso_id, dia_semana, hora_inicio, hora_fin)
                                                 VALUES (%L, %L, 2, '09:00', '10:00')$q$, v_b, prueba.id('b', 91))),
        ('insert appointment into B',  format($q$INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, fecha_fin)
                                                 VALUES (%L, %L, %L, %L, '2031-01-01T10:00Z', '2031-01-01T10:30Z')$q$,
                                              v_b, prueba.id('b', 11), prueba.id('b', 91), prueba.id('b', 41))),
        ('insert expense into B',      format($q$INSERT INTO gastos_dia (tenant_id, nombre, monto) VALUES (%L, 'x', 1)$q$, v_b)),
        ('insert supply into B',       format($q$INSERT INTO compras_insumos (tenant_id, concepto, monto) VALUES (%L, 'x', 1)$q$, v_b)),
        ('insert monthly into B',      format($q$INSERT INTO gastos_mensuales (tenant_id, concepto, monto) VALUES (%L, 'x', 1)$q$, v_b)),
        ('move product to B',          format($q$UPDATE productos SET tenant_id = %L WHERE id = %L$q$, v_b, prueba.id('a', 31))),
        ('move customer to B',         format($q$UPDATE clientes SET tenant_id = %L WHERE id = %L$q$, v_b, prueba.id('a', 81))),
        ('A appointment, B resource',  format($q$INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, fecha_fin)
                                                 VALUES (%L, %L, %L, %L, '2031-01-01T10:00Z', '2031-01-01T10:30Z')$q$,
                                              prueba.id('a', 1), prueba.id('a', 11), prueba.id('b', 91), prueba.id('a', 41))),
        ('A appointment, B customer',  format($q$INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, cliente_id, fecha_inicio, fecha_fin)
                                                 VALUES (%L, %L, %L, %L, %L, '2031-01-01T10:00Z', '2031-01-01T10:30Z')$q$,
                                              prueba.id('a', 1), prueba.id('a', 11), prueba.id('a', 91), prueba.id('a', 41),
                                              prueba.id('b', 81))),
        ('A hours, B resource',        format($q$INSERT INTO disponibilidad_recurso (tenant_id, recurso_id, dia_semana, hora_inicio, hora_fin)
                                                 VALUES (%L, %L, 2, '09:00', '10:00')$q$, prueba.id('a', 1), prueba.id('b', 91))),
        ('A resource, B branch',       format($q$INSERT INTO recursos (tenant_id, sucursal_id, nombre) VALUES (%L, %L, 'x')$q$,
                                              prueba.id('a', 1), prueba.id('b', 11))),
        ('reschedule onto B resource', format($q$UPDATE citas SET recurso_id = %L WHERE id = %L$q$, prueba.id('b', 91), prueba.id('a', 101))),
        -- functions
        ('sale in a B branch',         format($q$SELECT registrar_venta(%L)$q$,
                                              prueba.venta('b', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[]'))),
        ('open a B register',          format($q$SELECT abrir_turno(%L, 0)$q$, prueba.id('b', 22))),
        ('close a B shift',            format($q$SELECT cerrar_turno(%L, 0)$q$, prueba.id('b', 131))),
        ('cancel a B sale',            format($q$SELECT cancelar_venta(%L, 'x')$q$, prueba.id('b', 141))),
        ('adjust B stock',             format($q$SELECT ajustar_inventario(%L, %L, 1, 'ajuste', NULL, NULL)$q$,
                                              prueba.id('b', 31), prueba.id('b', 11))),
        ('charge a B quotation',       format($q$SELECT marcar_cotizacion_cobrada(%L, %L)$q$, prueba.id('b', 111), prueba.id('b', 141)))
        ) AS x (caso, sentencia)
    LOOP
        FOREACH v_col IN ARRAY ARRAY['admin_a', 'cajero_a'] LOOP
            v_res := prueba.intentar(v_col, k.sentencia);
            -- A cashier may not even see the product it tries to move: that changes nothing too.
            IF v_res NOT LIKE '42501:%' AND NOT (v_col = 'cajero_a' AND k.caso = 'move product to B' AND v_res = 'ok:0') THEN
                v_fallas := v_fallas || format('%s, %s: expected 42501, got %s', v_col, k.caso, v_res);
            END IF;
        END LOOP;
    END LOOP;

    -- Functions of A given something of B: business-rule refusals that reveal nothing of B.
    FOR k IN SELECT * FROM (VALUES
        ('A sale with a B product', format($q$SELECT registrar_venta(%L)$q$,
            prueba.venta('a', gen_random_uuid(), jsonb_build_array(jsonb_build_object('producto_id', prueba.id('b', 31), 'cantidad', 1)), '[]')),
            'P0001:La venta menciona un artículo, cliente o caja que no es de este negocio.'),
        ('A sale with a B customer', format($q$SELECT registrar_venta(%L)$q$,
            prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[]',
                         jsonb_build_object('cliente_id', prueba.id('b', 81)))),
            'P0001:La venta menciona un artículo, cliente o caja que no es de este negocio.'),
        ('A sale with a B register', format($q$SELECT registrar_venta(%L)$q$,
            prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[]',
                         jsonb_build_object('caja_id', prueba.id('b', 21)))),
            'P0001:La venta menciona un artículo, cliente o caja que no es de este negocio.'),
        ('A sale with a B promotion', format($q$SELECT registrar_venta(%L)$q$,
            prueba.venta('a', gen_random_uuid(), jsonb_build_array(jsonb_build_object('concepto', 'x', 'precio_unitario', 1,
                         'cantidad', 1, 'promocion_id', prueba.id('b', 71))), '[]')),
            'P0001:La venta menciona un artículo, cliente o caja que no es de este negocio.'),
        ('A sale reusing a B sale id', format($q$SELECT registrar_venta(%L)$q$,
            prueba.venta('a', prueba.id('b', 141), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[]')),
            'P0001:Esta venta ya se registró en otro negocio.'),
        ('A stock into a B branch', format($q$SELECT ajustar_inventario(%L, %L, 1, 'ajuste', NULL, NULL)$q$,
            prueba.id('a', 31), prueba.id('b', 11)),
            'P0001:La sucursal no es de este negocio.'),
        ('A quotation charged by a B sale', format($q$SELECT marcar_cotizacion_cobrada(%L, %L)$q$,
            prueba.id('a', 111), prueba.id('b', 141)),
            'P0001:La venta no existe.')
        ) AS x (caso, sentencia, esperado)
    LOOP
        v_res := prueba.intentar('admin_a', k.sentencia);
        IF v_res <> k.esperado THEN
            v_fallas := v_fallas || format('%s: expected %s, got %s', k.caso, k.esperado, v_res);
        END IF;
    END LOOP;

    -- Lists and helpers answer only for the caller's own businesses.
    v_res := prueba.valor('admin_a', 'SELECT string_agg(nombre, '','') FROM mis_negocios()');
    IF v_res IS DISTINCT FROM 'Negocio A' THEN
        v_fallas := v_fallas || ('mis_negocios of admin_a: ' || coalesce(v_res, 'NULL'));
    END IF;
    v_res := prueba.valor('sin_negocio', 'SELECT count(*) FROM mis_negocios()');
    IF v_res IS DISTINCT FROM '0' THEN
        v_fallas := v_fallas || ('mis_negocios without a business: ' || v_res);
    END IF;
    v_res := prueba.valor('admin_a', 'SELECT count(*) FROM tenant_usuarios');
    IF v_res IS DISTINCT FROM (SELECT count(*)::text FROM tenant_usuarios WHERE tenant_id = prueba.id('a', 1)) THEN
        v_fallas := v_fallas || ('admin_a sees memberships: ' || v_res);
    END IF;
    v_res := prueba.valor('cajero_a', 'SELECT string_agg(rol, '','') FROM tenant_usuarios');
    IF v_res IS DISTINCT FROM 'cajero' THEN
        v_fallas := v_fallas || ('a cashier sees memberships other than its own: ' || coalesce(v_res, 'NULL'));
    END IF;
    FOR k IN SELECT * FROM (VALUES
        ('cajero_a', prueba.id('a', 1)::text || '/foto_producto_refresco.jpg', 'true'),
        ('cajero_a', prueba.id('b', 1)::text || '/foto_producto_refresco.jpg', 'false'),
        ('cajero_a', 'no-es-un-uuid/foto.jpg', 'false'),
        ('cajero_a', '', 'false'),
        ('cajero_a', gen_random_uuid()::text || '/foto.jpg', 'false'),
        ('operador', prueba.id('b', 1)::text || '/foto.jpg', 'true'),
        (NULL,       prueba.id('a', 1)::text || '/foto.jpg', 'false')
        ) AS x (quien, nombre, esperado)
    LOOP
        v_res := prueba.valor(k.quien, format('SELECT storage.puede_acceder(%L)', k.nombre));
        IF v_res IS DISTINCT FROM k.esperado THEN
            v_fallas := v_fallas || format('puede_acceder(%s) as %s: %s', k.nombre, coalesce(k.quien, 'anon'), v_res);
        END IF;
    END LOOP;

    -- Photo objects, written as the caller (as the gateway does): only under the caller's business folders.
    INSERT INTO storage.objects (bucket_id, name) VALUES ('fotos-catalogo', prueba.id('b', 1) || '/foto_producto_secreto.jpg');
    FOR k IN SELECT * FROM (VALUES
        ('upload into A', format($q$INSERT INTO storage.objects (bucket_id, name) VALUES ('fotos-catalogo', '%s/foto_producto_refresco.jpg')
                                     ON CONFLICT (bucket_id, name) DO UPDATE SET updated_at = now() RETURNING id$q$, prueba.id('a', 1)), 'ok:1'),
        ('overwrite in A', format($q$INSERT INTO storage.objects (bucket_id, name) VALUES ('fotos-catalogo', '%s/foto_producto_refresco.jpg')
                                     ON CONFLICT (bucket_id, name) DO UPDATE SET updated_at = now() RETURNING id$q$, prueba.id('a', 1)), 'ok:1'),
        ('upload into B', format($q$INSERT INTO storage.objects (bucket_id, name) VALUES ('fotos-catalogo', '%s/foto_producto_x.jpg')$q$,
                                 prueba.id('b', 1)), '42501'),
        ('overwrite in B', format($q$INSERT INTO storage.objects (bucket_id, name) VALUES ('fotos-catalogo', '%s/foto_producto_secreto.jpg')
                                      ON CONFLICT (bucket_id, name) DO UPDATE SET updated_at = now()$q$, prueba.id('b', 1)), '42501'),
        ('list B', format($q$SELECT 1 FROM storage.objects WHERE name LIKE '%s/%%'$q$, prueba.id('b', 1)), 'ok:0'),
        ('remove from B', format($q$DELETE FROM storage.objects WHERE name LIKE '%s/%%'$q$, prueba.id('b', 1)), 'ok:0'),
        ('move A into B', format($q$UPDATE storage.objects SET name = '%s/foto_producto_refresco.jpg' WHERE name = '%s/foto_producto_refresco.jpg'$q$,
                                 prueba.id('b', 1), prueba.id('a', 1)), '42501'),
        ('upload outside any business', $q$INSERT INTO storage.objects (bucket_id, name) VALUES ('fotos-catalogo', 'publico/foto.jpg')$q$, '42501')
        ) AS x (caso, sentencia, esperado)
    LOOP
        v_res := prueba.intentar('cajero_a', k.sentencia);
        IF v_res NOT LIKE k.esperado || '%' THEN
            v_fallas := v_fallas || format('storage, %s: expected %s, got %s', k.caso, k.esperado, v_res);
        END IF;
    END LOOP;

    -- The operator reaches every business.
    v_res := prueba.valor('operador', format('SELECT count(*) FROM productos WHERE tenant_id = %L', v_b));
    IF v_res::integer = 0 THEN
        v_fallas := v_fallas || 'the operator does not see B'::text;
    END IF;

    -- An inactive or deleted business is closed to its members (not to the operator).
    UPDATE tenants SET activo = false WHERE id = prueba.id('a', 1);
    v_res := prueba.valor('admin_a', 'SELECT count(*) FROM productos');
    IF v_res <> '0' THEN
        v_fallas := v_fallas || ('inactive business: its admin reads products: ' || v_res);
    END IF;
    v_res := prueba.valor('admin_a', 'SELECT count(*) FROM mis_negocios()');
    IF v_res <> '0' THEN
        v_fallas := v_fallas || ('inactive business listed by mis_negocios'::text);
    END IF;
    v_res := prueba.intentar('admin_a', format($q$SELECT registrar_venta(%L)$q$,
                 prueba.venta('a', gen_random_uuid(), '[{"concepto": "x", "precio_unitario": 1, "cantidad": 1}]', '[]')));
    IF v_res NOT LIKE '42501:%' THEN
        v_fallas := v_fallas || ('inactive business takes a sale: ' || v_res);
    END IF;
    UPDATE tenants SET activo = true, eliminado_en = now() WHERE id = prueba.id('a', 1);
    v_res := prueba.valor('cajero_a', 'SELECT count(*) FROM clientes');
    IF v_res <> '0' THEN
        v_fallas := v_fallas || ('deleted business: a member reads customers: ' || v_res);
    END IF;
    v_res := prueba.valor('operador', format('SELECT count(*) FROM tenants WHERE id = %L', prueba.id('a', 1)));
    IF v_res <> '1' THEN
        v_fallas := v_fallas || ('deleted business hidden from the operator'::text);
    END IF;

    IF cardinality(v_fallas) > 0 THEN
        RAISE EXCEPTION E'aislamiento: % failure(s):\n%', cardinality(v_fallas), array_to_string(v_fallas, E'\n');
    END IF;
END
$$;

ROLLBACK;
