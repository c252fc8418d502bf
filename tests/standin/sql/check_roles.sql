-- Within one business, each role can do what it may and nothing more: cashiers and service
-- providers cannot do what only managers may, managers cannot do what only the master account
-- may, and protected columns stay protected. Needs fixture.sql. Leaves no trace.
--
-- Expected results: 'ok:<rows>' or a SQLSTATE (matched as a prefix of '<SQLSTATE>:<message>').
-- 'ok:0' for an UPDATE or DELETE means the row is invisible to that write: nothing changed.

BEGIN;

DO $$
DECLARE
    v_fallas text[] := '{}';
    k        record;
    v_res    text;
    a        uuid := prueba.id('a', 1);
BEGIN
    FOR k IN SELECT * FROM (VALUES
        -- catalog: managers only
        ('cajero_a',    format($q$INSERT INTO productos (tenant_id, nombre) VALUES (%L, 'Nuevo')$q$, a), '42501'),
        ('proveedor_a', format($q$INSERT INTO productos (tenant_id, nombre) VALUES (%L, 'Nuevo')$q$, a), '42501'),
        ('gerente_a',   format($q$INSERT INTO productos (tenant_id, nombre) VALUES (%L, 'Nuevo')$q$, a), 'ok:1'),
        ('cajero_a',    format($q$UPDATE productos SET precio = 1 WHERE id = %L$q$, prueba.id('a', 31)), 'ok:0'),
        ('gerente_a',   format($q$UPDATE productos SET precio = 21 WHERE id = %L$q$, prueba.id('a', 31)), 'ok:1'),
        ('cajero_a',    format($q$DELETE FROM productos WHERE id = %L$q$, prueba.id('a', 33)), 'ok:0'),
        ('gerente_a',   format($q$DELETE FROM productos WHERE id = %L$q$, prueba.id('a', 33)), 'ok:1'),
        ('cajero_a',    format($q$INSERT INTO servicios (tenant_id, nombre) VALUES (%L, 'x')$q$, a), '42501'),
        ('cajero_a',    format($q$UPDATE servicios SET precio = 1 WHERE id = %L$q$, prueba.id('a', 41)), 'ok:0'),
        ('gerente_a',   format($q$DELETE FROM servicios WHERE id = %L$q$, prueba.id('a', 41)), '42501'),
        ('cajero_a',    format($q$INSERT INTO membresias (tenant_id, nombre) VALUES (%L, 'x')$q$, a), '42501'),
        ('cajero_a',    format($q$INSERT INTO categorias (tenant_id, nombre) VALUES (%L, 'x')$q$, a), '42501'),
        ('gerente_a',   format($q$INSERT INTO categorias (tenant_id, nombre) VALUES (%L, 'Botanas')$q$, a), 'ok:1'),
        ('cajero_a',    format($q$INSERT INTO promociones (tenant_id, nombre, tipo, fecha_inicio, fecha_fin)
                                  VALUES (%L, 'x', 'porcentaje', '2025-01-01', '2025-01-02')$q$, a), '42501'),
        ('cajero_a',    format($q$UPDATE promociones SET activa = false WHERE id = %L$q$, prueba.id('a', 73)), 'ok:0'),
        ('cajero_a',    format($q$DELETE FROM promociones WHERE id = %L$q$, prueba.id('a', 73)), 'ok:0'),
        ('gerente_a',   format($q$DELETE FROM promociones WHERE id = %L$q$, prueba.id('a', 73)), 'ok:1'),
        ('cajero_a',    format($q$INSERT INTO recursos (tenant_id, sucursal_id, nombre) VALUES (%L, %L, 'x')$q$, a, prueba.id('a', 11)), '42501'),
        ('cajero_a',    format($q$UPDATE recursos SET nombre = 'x' WHERE id = %L$q$, prueba.id('a', 91)), 'ok:0'),
        ('gerente_a',   format($q$UPDATE recursos SET tipo = 'cabina' WHERE id = %L$q$, prueba.id('a', 91)), '42501'),
        ('cajero_a',    format($q$INSERT INTO disponibilidad_recurso (tenant_id, recurso_id, dia_semana, hora_inicio, hora_fin)
                                  VALUES (%L, %L, 2, '09:00', '10:00')$q$, a, prueba.id('a', 91)), '42501'),
        ('cajero_a',    format($q$DELETE FROM disponibilidad_recurso WHERE recurso_id = %L$q$, prueba.id('a', 91)), 'ok:0'),
        -- stock and sales: functions only, cancellation and stock adjustment for managers
        ('gerente_a',   format($q$UPDATE inventario SET existencia = 99 WHERE producto_id = %L$q$, prueba.id('a', 31)), '42501'),
        ('gerente_a',   format($q$UPDATE ventas SET total = 0 WHERE id = %L$q$, prueba.id('a', 141)), '42501'),
        ('gerente_a',   format($q$DELETE FROM venta_detalle WHERE venta_id = %L$q$, prueba.id('a', 141)), '42501'),
        ('gerente_a',   format($q$INSERT INTO movimientos_inventario (tenant_id, sucursal_id, producto_id, tipo, cantidad)
                                  VALUES (%L, %L, %L, 'ajuste', 1)$q$, a, prueba.id('a', 11), prueba.id('a', 31)), '42501'),
        ('gerente_a',   format($q$UPDATE turnos SET fondo_inicial = 0 WHERE id = %L$q$, prueba.id('a', 131)), '42501'),
        ('cajero_a',    format($q$SELECT cancelar_venta(%L, 'error')$q$, prueba.id('a', 141)),
                        '42501:Solo el correo maestro o el gerente cancelan ventas.'),
        ('proveedor_a', format($q$SELECT cancelar_venta(%L, 'error')$q$, prueba.id('a', 141)), '42501'),
        ('cajero_a',    format($q$SELECT ajustar_inventario(%L, %L, 1, 'compra', NULL, NULL)$q$, prueba.id('a', 31), prueba.id('a', 11)),
                        '42501:Solo el correo maestro o el gerente ajustan el inventario.'),
        ('gerente_a',   format($q$SELECT ajustar_inventario(%L, %L, 1, 'compra', NULL, NULL)$q$, prueba.id('a', 31), prueba.id('a', 11)), 'ok:1'),
        ('cajero_a',    format($q$SELECT abrir_turno(%L, 100)$q$, prueba.id('a', 22)), 'ok:1'),
        -- quotations: managers change and delete; every member reads
        ('cajero_a',    format($q$UPDATE cotizaciones SET dias_vigencia = 5 WHERE id = %L$q$, prueba.id('a', 111)), 'ok:0'),
        ('cajero_a',    format($q$DELETE FROM cotizaciones WHERE id = %L$q$, prueba.id('a', 111)), 'ok:0'),
        ('gerente_a',   format($q$UPDATE cotizaciones SET total = 0 WHERE id = %L$q$, prueba.id('a', 111)), '42501'),
        ('gerente_a',   format($q$UPDATE cotizaciones SET dias_vigencia = 5 WHERE id = %L$q$, prueba.id('a', 111)), 'ok:1'),
        -- customers: every member writes them; balance, points and the active flag never; the limit G only
        ('cajero_a',    format($q$INSERT INTO clientes (tenant_id, nombre) VALUES (%L, 'Nuevo')$q$, a), 'ok:1'),
        ('cajero_a',    format($q$INSERT INTO clientes (tenant_id, nombre, limite_credito) VALUES (%L, 'Nuevo', 100)$q$, a),
                        '42501:Solo el correo maestro o el gerente cambian el límite de crédito.'),
        ('cajero_a',    format($q$UPDATE clientes SET nombre = 'Otro' WHERE id = %L$q$, prueba.id('a', 82)), 'ok:1'),
        ('cajero_a',    format($q$UPDATE clientes SET limite_credito = 9999 WHERE id = %L$q$, prueba.id('a', 82)),
                        '42501:Solo el correo maestro o el gerente cambian el límite de crédito.'),
        ('cajero_a',    format($q$UPDATE clientes SET limite_credito = 500, nombre = 'x' WHERE id = %L$q$, prueba.id('a', 81)), 'ok:1'),
        ('gerente_a',   format($q$UPDATE clientes SET limite_credito = 9999 WHERE id = %L$q$, prueba.id('a', 82)), 'ok:1'),
        ('gerente_a',   format($q$UPDATE clientes SET saldo_credito = 0 WHERE id = %L$q$, prueba.id('a', 81)), '42501'),
        ('admin_a',     format($q$UPDATE clientes SET puntos = 50 WHERE id = %L$q$, prueba.id('a', 81)), '42501'),
        ('admin_a',     format($q$INSERT INTO clientes (tenant_id, nombre, saldo_credito) VALUES (%L, 'x', -100)$q$, a), '42501'),
        ('gerente_a',   format($q$DELETE FROM clientes WHERE id = %L$q$, prueba.id('a', 82)), '42501'),
        -- appointments: booked pending, moved, cancelled or marked no-show; nothing else
        ('cajero_a',    format($q$INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, fecha_fin)
                                  VALUES (%L, %L, %L, %L, '2031-01-01T10:00Z', '2031-01-01T10:30Z')$q$,
                               a, prueba.id('a', 11), prueba.id('a', 91), prueba.id('a', 41)), 'ok:1'),
        ('cajero_a',    format($q$INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, fecha_fin, estado)
                                  VALUES (%L, %L, %L, %L, '2031-01-02T10:00Z', '2031-01-02T10:30Z', 'confirmada')$q$,
                               a, prueba.id('a', 11), prueba.id('a', 91), prueba.id('a', 41)), '42501'),
        ('cajero_a',    format($q$UPDATE citas SET notas = 'x' WHERE id = %L$q$, prueba.id('a', 101)), '42501'),
        ('cajero_a',    format($q$UPDATE citas SET estado = 'completada' WHERE id = %L$q$, prueba.id('a', 101)), '42501'),
        ('cajero_a',    format($q$UPDATE citas SET fecha_inicio = '2030-06-03T17:00Z', fecha_fin = '2030-06-03T17:30Z' WHERE id = %L$q$,
                               prueba.id('a', 101)), 'ok:1'),
        ('proveedor_a', format($q$UPDATE citas SET estado = 'no_show' WHERE id = %L$q$, prueba.id('a', 101)), 'ok:1'),
        ('cajero_a',    format($q$DELETE FROM citas WHERE id = %L$q$, prueba.id('a', 101)), '42501'),
        -- the business's money: managers only
        ('cajero_a',    format($q$INSERT INTO gastos_dia (tenant_id, nombre, monto) VALUES (%L, 'x', 1)$q$, a), '42501'),
        ('cajero_a',    format($q$INSERT INTO compras_insumos (tenant_id, concepto, monto) VALUES (%L, 'x', 1)$q$, a), '42501'),
        ('cajero_a',    format($q$INSERT INTO gastos_mensuales (tenant_id, concepto, monto) VALUES (%L, 'x', 1)$q$, a), '42501'),
        ('cajero_a',    format($q$DELETE FROM gastos_dia WHERE id = %L$q$, prueba.id('a', 122)), 'ok:0'),
        ('gerente_a',   format($q$INSERT INTO gastos_dia (tenant_id, nombre, monto) VALUES (%L, 'x', 1)$q$, a), 'ok:1'),
        ('gerente_a',   format($q$DELETE FROM gastos_dia WHERE tenant_id = %L AND nombre = 'x'$q$, a), 'ok:1'),
        ('gerente_a',   format($q$UPDATE gastos_mensuales SET monto = 1 WHERE id = %L$q$, prueba.id('a', 121)), '42501'),
        ('gerente_a',   format($q$INSERT INTO gastos_mensuales (tenant_id, concepto, monto, desde) VALUES (%L, 'x', 1, '2020-01-01')$q$, a), '42501'),
        -- configuration: the master account; a manager only the payment methods
        ('cajero_a',    format($q$UPDATE tenants SET configuracion = configuracion || '{"cobro": {}}' WHERE id = %L$q$, a), 'ok:0'),
        ('gerente_a',   format($q$UPDATE tenants SET configuracion = configuracion || '{"cobro": {"tarjeta": true}}' WHERE id = %L$q$, a), 'ok:1'),
        ('gerente_a',   format($q$UPDATE tenants SET configuracion = configuracion || '{"rfc": "XAXX010101000"}' WHERE id = %L$q$, a),
                        '42501:Solo el correo maestro cambia la configuración del negocio.'),
        ('admin_a',     format($q$UPDATE tenants SET configuracion = configuracion || '{"rfc": "XAXX010101000"}' WHERE id = %L$q$, a), 'ok:1'),
        ('admin_a',     format($q$UPDATE tenants SET nombre = 'Otro' WHERE id = %L$q$, a), '42501'),
        ('admin_a',     format($q$UPDATE tenants SET activo = false WHERE id = %L$q$, a), '42501'),
        -- team: the master account; never the owner's row
        ('gerente_a',   format($q$UPDATE tenant_usuarios SET rol = 'admin' WHERE tenant_id = %L AND usuario_id = %L$q$, a, prueba.u('gerente_a')), 'ok:0'),
        ('cajero_a',    format($q$DELETE FROM tenant_usuarios WHERE tenant_id = %L AND usuario_id = %L$q$, a, prueba.u('proveedor_a')), 'ok:0'),
        ('admin_a',     format($q$UPDATE tenant_usuarios SET rol = 'gerente' WHERE tenant_id = %L AND usuario_id = %L$q$, a, prueba.u('debil')), 'ok:1'),
        ('admin_a',     format($q$UPDATE tenant_usuarios SET titular = true WHERE tenant_id = %L AND usuario_id = %L$q$, a, prueba.u('debil')), '42501'),
        ('admin_a',     format($q$UPDATE tenant_usuarios SET rol = 'cajero' WHERE tenant_id = %L AND usuario_id = %L$q$, a, prueba.u('admin_a')),
                        'P0001:El titular solo se cambia desde la administración del SaaS.'),
        ('admin_a',     format($q$DELETE FROM tenant_usuarios WHERE tenant_id = %L AND usuario_id = %L$q$, a, prueba.u('admin_a')),
                        'P0001:El titular solo se cambia desde la administración del SaaS.'),
        ('admin_a',     format($q$DELETE FROM tenant_usuarios WHERE tenant_id = %L AND usuario_id = %L$q$, a, prueba.u('debil')), 'ok:1'),
        ('admin_a',     format($q$INSERT INTO tenant_usuarios (tenant_id, usuario_id, rol) VALUES (%L, %L, 'admin')$q$, a, prueba.u('sin_negocio')), '42501'),
        ('operador',    format($q$UPDATE tenant_usuarios SET rol = 'gerente' WHERE tenant_id = %L AND usuario_id = %L$q$,
                               prueba.id('b', 1), prueba.u('admin_b')), 'ok:1'),
        -- internal tables are out of reach for everyone signed in
        ('admin_a',     'SELECT * FROM privado.pines', '42501'),
        ('operador',    'SELECT * FROM privado.operadores_saas', '42501'),
        ('admin_a',     'SELECT * FROM auth.users', '42501'),
        ('admin_a',     format($q$INSERT INTO catalogo_borrados (id, tenant_id, tabla) VALUES (gen_random_uuid(), %L, 'productos')$q$, a), '42501'),
        ('admin_a',     format($q$INSERT INTO auditoria (tenant_id, tabla, operacion, datos) VALUES (%L, 'x', 'alta', '{}')$q$, a), '42501')
        ) AS x (quien, sentencia, esperado)
    LOOP
        v_res := prueba.intentar(k.quien, k.sentencia);
        IF v_res NOT LIKE k.esperado || '%' THEN
            v_fallas := v_fallas || format(E'%s: %s\n    expected %s, got %s', k.quien, k.sentencia, k.esperado, v_res);
        END IF;
    END LOOP;

    -- What each role reads of the money tables and the audit trail.
    FOR k IN SELECT * FROM (VALUES
        ('cajero_a',  'gastos_dia', false), ('cajero_a', 'compras_insumos', false), ('cajero_a', 'gastos_mensuales', false),
        ('cajero_a',  'auditoria', false),  ('proveedor_a', 'gastos_dia', false),
        ('gerente_a', 'gastos_dia', true),  ('gerente_a', 'compras_insumos', true), ('gerente_a', 'gastos_mensuales', true),
        ('gerente_a', 'auditoria', false),  ('admin_a', 'auditoria', true),         ('cajero_a', 'ventas', true),
        ('cajero_a',  'cotizaciones', true)
        ) AS x (quien, tabla, ve)
    LOOP
        v_res := prueba.valor(k.quien, format('SELECT count(*) FROM public.%I', k.tabla));
        IF (v_res::integer > 0) IS DISTINCT FROM k.ve THEN
            v_fallas := v_fallas || format('%s reads %s rows of %s', k.quien, v_res, k.tabla);
        END IF;
    END LOOP;

    -- The backend, not the client, dates a monthly expense and starts its group.
    PERFORM prueba.intentar('gerente_a', format($q$INSERT INTO gastos_mensuales (tenant_id, concepto, monto) VALUES (%L, 'Luz', 300)$q$, a));
    IF NOT EXISTS (SELECT 1 FROM gastos_mensuales
                    WHERE concepto = 'Luz' AND hasta IS NULL AND creado_por = prueba.u('gerente_a')
                      AND desde = date_trunc('month', now() AT TIME ZONE 'America/Mexico_City')::date) THEN
        v_fallas := v_fallas || 'monthly expense not dated by the backend'::text;
    END IF;

    -- The catalog delta sees every change: actualizado_en moves, deletions leave a mark.
    IF NOT EXISTS (SELECT 1 FROM productos WHERE id = prueba.id('a', 31) AND actualizado_en > creado_en AND precio = 21) THEN
        v_fallas := v_fallas || 'actualizado_en not moved by a product change'::text;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM catalogo_borrados WHERE tabla = 'productos' AND id = prueba.id('a', 33) AND tenant_id = a) THEN
        v_fallas := v_fallas || 'product deletion not recorded for the catalog delta'::text;
    END IF;
    IF prueba.valor('cajero_a', format($q$SELECT count(*) FROM catalogo_borrados WHERE tenant_id = %L AND tabla = 'productos'$q$, a)) <> '2' THEN
        v_fallas := v_fallas || 'deletion marks not readable by members'::text;
    END IF;

    -- The audit trail names who changed what.
    IF NOT EXISTS (SELECT 1 FROM auditoria WHERE tabla = 'productos' AND operacion = 'cambio'
                      AND usuario_id = prueba.u('gerente_a') AND datos ->> 'nombre' = 'Refresco') THEN
        v_fallas := v_fallas || 'product change not audited'::text;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM auditoria WHERE tabla = 'tenants' AND datos = '{"nombre": "Negocio A"}') THEN
        v_fallas := v_fallas || 'configuration change not audited'::text;
    END IF;

    IF cardinality(v_fallas) > 0 THEN
        RAISE EXCEPTION E'roles: % failure(s):\n%', cardinality(v_fallas), array_to_string(v_fallas, E'\n');
    END IF;
END
$$;

ROLLBACK;
