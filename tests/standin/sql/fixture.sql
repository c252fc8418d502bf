-- Test fixture for the stand-in schema.
--
-- Two businesses: A (grocery store, product model) and B (barbershop, service model), each with a
-- branch, two registers, catalog, customers, an appointment, a quotation, expenses, an open shift,
-- two sales and a stock purchase, so every business table holds rows of both.
-- Accounts: the four roles in A, owner and cashier in B, a service operator, an account whose
-- password breaks the current rules (a cashier of A), and an account without a business.
-- Passwords: "Prueba12345" for everyone but the weak account ("corta").
--
-- Ids are readable: prueba.id('a', 31) = aaaaaaaa-0000-4000-8000-000000000031.
-- prueba.u('cajero_a') gives an account id. prueba.intentar(account, sql) runs one statement as
-- that account (NULL = anon) and answers 'ok:<rows>' or '<SQLSTATE>:<message>'.

CREATE SCHEMA prueba;

CREATE FUNCTION prueba.id(p_negocio text, p_n integer) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
    SELECT (repeat(p_negocio, 8) || '-0000-4000-8000-' || lpad(p_n::text, 12, '0'))::uuid
$$;

CREATE TABLE prueba.usuarios (
    clave   text PRIMARY KEY,
    id      uuid NOT NULL,
    correo  text NOT NULL,
    negocio text,
    rol     text,
    titular boolean NOT NULL DEFAULT false,
    clave_acceso text NOT NULL DEFAULT 'Prueba12345'
);

INSERT INTO prueba.usuarios (clave, id, correo, negocio, rol, titular, clave_acceso) VALUES
    ('admin_a',     prueba.id('a', 901), 'admin.a@prueba.local',     'a', 'admin',              true,  'Prueba12345'),
    ('gerente_a',   prueba.id('a', 902), 'gerente.a@prueba.local',   'a', 'gerente',            false, 'Prueba12345'),
    ('cajero_a',    prueba.id('a', 903), 'cajero.a@prueba.local',    'a', 'cajero',             false, 'Prueba12345'),
    ('proveedor_a', prueba.id('a', 904), 'proveedor.a@prueba.local', 'a', 'proveedor_servicio', false, 'Prueba12345'),
    ('admin_b',     prueba.id('b', 901), 'admin.b@prueba.local',     'b', 'admin',              true,  'Prueba12345'),
    ('cajero_b',    prueba.id('b', 903), 'cajero.b@prueba.local',    'b', 'cajero',             false, 'Prueba12345'),
    ('operador',    prueba.id('c', 901), 'operador@prueba.local',    NULL, NULL,                false, 'Prueba12345'),
    ('debil',       prueba.id('c', 902), 'debil@prueba.local',       'a', 'cajero',             false, 'corta'),
    ('sin_negocio', prueba.id('c', 903), 'nadie@prueba.local',       NULL, NULL,                false, 'Prueba12345');

CREATE FUNCTION prueba.u(p_clave text) RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT id FROM prueba.usuarios WHERE clave = p_clave
$$;

-- Acts as an account for the rest of the transaction (NULL = anon), as the gateway does; p_amr,
-- when given, is the token's list of sign-ins (method and moment).
CREATE FUNCTION prueba.como(p_clave text, p_amr jsonb DEFAULT NULL) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_clave IS NULL THEN
        PERFORM set_config('request.jwt.claims', '{"role":"anon"}', true);
        PERFORM set_config('role', 'anon', true);
    ELSE
        PERFORM set_config('request.jwt.claims',
                           (jsonb_build_object('sub', prueba.u(p_clave), 'role', 'authenticated')
                            || CASE WHEN p_amr IS NULL THEN '{}'::jsonb
                                    ELSE jsonb_build_object('amr', p_amr) END)::text, true);
        PERFORM set_config('role', 'authenticated', true);
    END IF;
END
$$;

CREATE FUNCTION prueba.intentar(p_clave text, p_sql text, p_amr jsonb DEFAULT NULL) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_filas bigint;
    v_res   text;
BEGIN
    PERFORM prueba.como(p_clave, p_amr);
    BEGIN
        EXECUTE p_sql;
        GET DIAGNOSTICS v_filas = ROW_COUNT;
        v_res := 'ok:' || v_filas;
    EXCEPTION WHEN others THEN
        v_res := SQLSTATE || ':' || SQLERRM;
    END;
    RESET ROLE;
    PERFORM set_config('request.jwt.claims', '', true);
    RETURN v_res;
END
$$;

-- The first column of the first row of a query run as an account, as text ('<SQLSTATE>:…' on error).
CREATE FUNCTION prueba.valor(p_clave text, p_sql text) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_res text;
BEGIN
    PERFORM prueba.como(p_clave);
    BEGIN
        EXECUTE p_sql INTO v_res;
    EXCEPTION WHEN others THEN
        v_res := SQLSTATE || ':' || SQLERRM;
    END;
    RESET ROLE;
    PERFORM set_config('request.jwt.claims', '', true);
    RETURN v_res;
END
$$;

-- Error text of a statement run as an account, or NULL when it succeeds.
CREATE FUNCTION prueba.error(p_clave text, p_sql text) RETURNS text
LANGUAGE sql AS $$
    SELECT CASE WHEN r LIKE 'ok:%' THEN NULL ELSE r END FROM prueba.intentar(p_clave, p_sql) AS r
$$;

-- A sale document of business x with lines and payments given as JSON text.
CREATE FUNCTION prueba.venta(p_negocio text, p_id uuid, p_lineas jsonb, p_pagos jsonb,
                             p_extra jsonb DEFAULT '{}') RETURNS jsonb
LANGUAGE sql IMMUTABLE AS $$
    SELECT jsonb_build_object('id', p_id, 'sucursal_id', prueba.id(p_negocio, 11),
                              'caja_id', prueba.id(p_negocio, 21), 'origen', 'online',
                              'creado_en', '2025-06-02T16:00:00.000Z',
                              'lineas', p_lineas, 'pagos', p_pagos) || p_extra
$$;

-- ---------------------------------------------------------------------------------------------
-- Accounts

INSERT INTO auth.users (id, email, encrypted_password, raw_user_meta_data, email_confirmed_at)
SELECT id, correo, crypt(clave_acceso, gen_salt('bf', 8)), jsonb_build_object('nombre', clave), now()
  FROM prueba.usuarios;

INSERT INTO privado.operadores_saas (usuario_id) VALUES (prueba.u('operador'));

-- ---------------------------------------------------------------------------------------------
-- The two businesses

DO $$
DECLARE
    x    text;
    giro text;
    u    record;
    r    jsonb;
BEGIN
    FOREACH x IN ARRAY ARRAY['a', 'b'] LOOP
        giro := CASE x WHEN 'a' THEN 'abarrotes' ELSE 'barberia' END;

        INSERT INTO public.tenants (id, nombre, giro_negocio, configuracion, titular_id)
        SELECT prueba.id(x, 1), 'Negocio ' || upper(x), giro,
               jsonb_build_object('modulos', g.modulos, 'cobro', jsonb_build_object('efectivo_completo', true)),
               prueba.id(x, 901)
          FROM public.giros g WHERE g.codigo = giro;
        FOR u IN SELECT * FROM prueba.usuarios WHERE negocio = x LOOP
            INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular)
            VALUES (prueba.id(x, 1), u.id, u.rol, u.titular);
        END LOOP;

        INSERT INTO public.sucursales (id, tenant_id, nombre) VALUES (prueba.id(x, 11), prueba.id(x, 1), 'Principal');
        INSERT INTO public.cajas (id, tenant_id, sucursal_id, nombre) VALUES
            (prueba.id(x, 21), prueba.id(x, 1), prueba.id(x, 11), 'Caja 1'),
            (prueba.id(x, 22), prueba.id(x, 1), prueba.id(x, 11), 'Caja 2');

        INSERT INTO public.productos (id, tenant_id, nombre, categoria, unidad, precio, costo, inventariable, atributos) VALUES
            (prueba.id(x, 31), prueba.id(x, 1), 'Refresco',    'Bebidas', 'pieza', 20,  12,   true,  '{}'),
            (prueba.id(x, 32), prueba.id(x, 1), 'Queso',       'Lácteos', 'kg',    150, 100,  true,  '{}'),
            (prueba.id(x, 33), prueba.id(x, 1), 'Torta',       NULL,      'pieza', 45,  NULL, false, '{"menu": true}'),
            (prueba.id(x, 34), prueba.id(x, 1), 'Descontinuado', NULL,    'pieza', 5,   NULL, true,  '{}');
        DELETE FROM public.productos WHERE id = prueba.id(x, 34);     -- leaves a deletion mark
        INSERT INTO public.inventario (producto_id, sucursal_id, tenant_id, existencia) VALUES
            (prueba.id(x, 31), prueba.id(x, 11), prueba.id(x, 1), 10),
            (prueba.id(x, 32), prueba.id(x, 11), prueba.id(x, 1), 5);

        INSERT INTO public.servicios (id, tenant_id, nombre, duracion_minutos, precio) VALUES
            (prueba.id(x, 41), prueba.id(x, 1), 'Corte de cabello', 30, 120),
            (prueba.id(x, 42), prueba.id(x, 1), 'Arreglo de barba', 20, 80);
        INSERT INTO public.membresias (id, tenant_id, nombre, tipo, duracion_dias, sesiones_incluidas, precio,
                                       servicios_cubiertos) VALUES
            (prueba.id(x, 51), prueba.id(x, 1), 'Paquete de 2 cortes', 'sesiones', 60, 2, 200, ARRAY[prueba.id(x, 41)]),
            (prueba.id(x, 52), prueba.id(x, 1), 'Mensualidad', 'mensual', 30, NULL, 800, NULL);
        INSERT INTO public.categorias (id, tenant_id, nombre) VALUES (prueba.id(x, 61), prueba.id(x, 1), 'Bebidas');
        INSERT INTO public.promociones (id, tenant_id, nombre, tipo, valor, n, aplica, objetivos, fecha_inicio, fecha_fin) VALUES
            (prueba.id(x, 71), prueba.id(x, 1), '10% en refresco', 'porcentaje', 10, NULL, 'producto',
             ARRAY[prueba.id(x, 31)::text], '2025-01-01', '2030-12-31'),
            (prueba.id(x, 72), prueba.id(x, 1), 'Cuarta visita gratis', 'lealtad', NULL, 3, 'todo',
             '{}', '2025-01-01', '2030-12-31'),
            (prueba.id(x, 73), prueba.id(x, 1), 'Sin usar', 'porcentaje', 5, NULL, 'todo',
             '{}', '2025-01-01', '2030-12-31');

        INSERT INTO public.clientes (id, tenant_id, nombre, telefono, limite_credito) VALUES
            (prueba.id(x, 81), prueba.id(x, 1), 'Cliente con crédito', '5511111111', 500),
            (prueba.id(x, 82), prueba.id(x, 1), 'Cliente sin crédito', '5522222222', 0);

        INSERT INTO public.recursos (id, tenant_id, sucursal_id, nombre)
        VALUES (prueba.id(x, 91), prueba.id(x, 1), prueba.id(x, 11), 'Silla 1');
        INSERT INTO public.disponibilidad_recurso (id, tenant_id, recurso_id, dia_semana, hora_inicio, hora_fin)
        VALUES (prueba.id(x, 92), prueba.id(x, 1), prueba.id(x, 91), 1, '09:00', '18:00');
        INSERT INTO public.citas (id, tenant_id, sucursal_id, recurso_id, servicio_id, cliente_id, fecha_inicio, fecha_fin)
        VALUES (prueba.id(x, 101), prueba.id(x, 1), prueba.id(x, 11), prueba.id(x, 91), prueba.id(x, 41), prueba.id(x, 81),
                '2030-06-03T16:00:00Z', '2030-06-03T16:30:00Z');

        INSERT INTO public.cotizaciones (id, tenant_id, folio, sucursal_id, cliente_id, cliente_nombre, subtotal, total)
        VALUES (prueba.id(x, 111), prueba.id(x, 1), 1, prueba.id(x, 11), prueba.id(x, 81), 'Cliente con crédito', 40, 40);
        INSERT INTO public.cotizacion_detalle (id, cotizacion_id, tenant_id, orden, producto_id, descripcion, cantidad,
                                               precio_lista, precio_unitario)
        VALUES (prueba.id(x, 112), prueba.id(x, 111), prueba.id(x, 1), 1, prueba.id(x, 31), 'Refresco', 2, 20, 20);
        INSERT INTO privado.folios (tenant_id, ultimo_folio) VALUES (prueba.id(x, 1), 1);

        INSERT INTO public.gastos_mensuales (id, tenant_id, concepto, monto, desde)
        VALUES (prueba.id(x, 121), prueba.id(x, 1), 'Renta', 5000, '2025-01-01');
        INSERT INTO public.gastos_dia (id, tenant_id, nombre, monto) VALUES (prueba.id(x, 122), prueba.id(x, 1), 'Garrafón', 40);
        INSERT INTO public.compras_insumos (id, tenant_id, concepto, monto)
        VALUES (prueba.id(x, 123), prueba.id(x, 1), 'Bolsas', 80);

        INSERT INTO public.turnos (id, tenant_id, sucursal_id, caja_id, fondo_inicial, abierto_por)
        VALUES (prueba.id(x, 131), prueba.id(x, 1), prueba.id(x, 11), prueba.id(x, 21), 500, prueba.id(x, 901));

        -- Sales and a purchase through the functions, as the business owner.
        PERFORM set_config('request.jwt.claims',
                           json_build_object('sub', prueba.id(x, 901), 'role', 'authenticated')::text, true);
        -- 2 × Refresco with the 10% promotion, paid 50 cash: total 36, change 14.
        r := public.registrar_venta(prueba.venta(x, prueba.id(x, 141),
                 jsonb_build_array(jsonb_build_object('producto_id', prueba.id(x, 31), 'cantidad', 2,
                                                      'descuento', 4, 'promocion_id', prueba.id(x, 71))),
                 '[{"metodo": "efectivo", "monto": 50}]'));
        -- A two-session package sold to the credit customer, paid by card.
        r := public.registrar_venta(prueba.venta(x, prueba.id(x, 142),
                 jsonb_build_array(jsonb_build_object('membresia_id', prueba.id(x, 51), 'cantidad', 1)),
                 '[{"metodo": "tarjeta", "monto": 200}]',
                 jsonb_build_object('cliente_id', prueba.id(x, 81))));
        PERFORM public.ajustar_inventario(prueba.id(x, 31), prueba.id(x, 11), 24, 'compra', 'Proveedor', 11.5);
        PERFORM set_config('request.jwt.claims', '', true);
    END LOOP;
END
$$;

-- ---------------------------------------------------------------------------------------------
-- Helpers for the checks

-- registrar_venta as an account: its answer, or {"error": "<SQLSTATE>:<message>"}.
CREATE FUNCTION prueba.vender(p_clave text, p_doc jsonb) RETURNS jsonb
LANGUAGE plpgsql AS $$
DECLARE
    r text := prueba.valor(p_clave, format('SELECT registrar_venta(%L)', p_doc));
BEGIN
    IF r LIKE '{%' THEN
        RETURN r::jsonb;
    END IF;
    RETURN jsonb_build_object('error', r);
END
$$;

-- NULL when obtained equals expected, else a line for the failure list (collect with
-- array_remove(list, NULL)).
CREATE FUNCTION prueba.revisar(p_caso text, p_obtenido text, p_esperado text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_obtenido IS NOT DISTINCT FROM p_esperado THEN NULL
                ELSE format('%s: expected %s, got %s', p_caso, coalesce(p_esperado, 'NULL'), coalesce(p_obtenido, 'NULL')) END
$$;

CREATE FUNCTION prueba.existencia(p_producto uuid) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT i.existencia FROM public.inventario i
      JOIN public.productos p ON p.id = i.producto_id
     WHERE i.producto_id = p_producto AND i.sucursal_id = (SELECT s.id FROM public.sucursales s
                                                          WHERE s.tenant_id = p.tenant_id ORDER BY s.id LIMIT 1)
$$;
